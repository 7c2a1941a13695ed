// A real Tk interpreter for GUI tests, on the Xvfb display that the gui fixture started.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/tk/interp.h"

namespace varnock::test {

// One call of tk_messageBox as the program made it.
struct RecordedMessageBox {
  std::string type;  // as given, "ok" when not given
  std::string icon;  // as given, "info" when not given
  std::string title;
  std::string message;
  std::string parent;

  bool operator==(const RecordedMessageBox&) const = default;
};

// Stands in for tk_messageBox: records every call and answers from a queue of scripted answers.
// A box of type "ok" is answered "ok" without taking a scripted answer; any other box takes the
// next one, and with none left it fails the test and answers with an error, so a question is never
// answered by accident.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(ui::tk::Interp& interp);
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;  // the command refers to this object
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // The answer to the next box that is not of type "ok" ("yes", "no", "cancel", ...).
  void answer(std::string reply) { answers_.push_back(std::move(reply)); }
  const std::vector<RecordedMessageBox>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  // Runs while the box is "open", before it answers (e.g. to do something a user could do then).
  void on_show(std::function<void(const RecordedMessageBox&)> hook) { on_show_ = std::move(hook); }

 private:
  std::string show(const ui::tk::Args& args);

  std::deque<std::string> answers_;
  std::vector<RecordedMessageBox> calls_;
  std::function<void(const RecordedMessageBox&)> on_show_;
};

// Sets DISPLAY from the fixture, creates the interpreter with Tcl and Tk, gives the root window a
// geometry (without a window manager a window otherwise stays 1x1 and centring goes wrong), and,
// when asked, replaces tk_messageBox by a recorder. Build it on the test's thread, which becomes
// the UI thread.
class TkHarness {
 public:
  struct Options {
    bool record_message_boxes = true;
    // Null leaves the root window's size to the program and the window manager.
    const char* root_geometry = "1200x800+0+0";
    // The fixture folder of another display (xvfb-test-display); null means the gui fixture's.
    const char* display_dir = nullptr;
  };

  TkHarness() : TkHarness(Options{}) {}
  explicit TkHarness(Options options);

  ui::tk::Interp& interp() { return interp_; }
  MessageBoxRecorder& message_boxes();

  // Processes every pending event and idle task.
  void update() { interp_.update(); }
  // Runs the event loop until `done` holds (checked between events) or `timeout` passes; returns
  // whether `done` held.
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  struct DisplaySetter {
    explicit DisplaySetter(const char* display_dir);
  };

  DisplaySetter display_;
  ui::tk::Interp interp_;
  std::optional<MessageBoxRecorder> recorder_;
};

}  // namespace varnock::test
