#include "tests/support/tk_harness.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/dpi_awareness.h"
#include "tests/support/test_env.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig (through Xft, when Tk opens fonts) keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace varnock::test {

MessageBoxRecorder::MessageBoxRecorder(ui::tk::Interp& interp) {
  // On X11 tk_messageBox is a Tcl proc; a command of the same name replaces it.
  interp.command("::tk_messageBox", [this](const ui::tk::Args& args) { return show(args); });
}

std::string MessageBoxRecorder::show(const ui::tk::Args& args) {
  RecordedMessageBox box{"ok", "info", "", "", ""};
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& option = args[i];
    const std::string& value = args[i + 1];
    if (option == "-type") box.type = value;
    if (option == "-icon") box.icon = value;
    if (option == "-title") box.title = value;
    if (option == "-message") box.message = value;
    if (option == "-parent") box.parent = value;
  }
  calls_.push_back(box);
  if (on_show_) on_show_(box);
  if (box.type == "ok") return "ok";  // one possible answer: scripted answers are for the others
  if (!answers_.empty()) {
    std::string reply = std::move(answers_.front());
    answers_.pop_front();
    return reply;
  }
  ADD_FAILURE() << "message box of type " << box.type << " with no scripted answer: " << box.title
                << ": " << box.message;
  throw std::runtime_error("no scripted answer for the message box");
}

TkHarness::DisplaySetter::DisplaySetter(const char* display_dir) {
  const std::string path =
      std::string(display_dir != nullptr ? display_dir : VARNOCK_TEST_XVFB_DIR) + "/display";
  std::ifstream in(path);
  std::string display;
  if (!(in >> display)) {
    throw std::runtime_error("no test display at " + path + " (run the test through ctest)");
  }
  declare_system_dpi_aware();  // before Tk reads the DPI
  // Set before any thread of the test starts. (Under Wine the display is the one Wine was started
  // with; scripts/windows/wine-run takes it from the same file.)
  set_env("DISPLAY", display);
}

TkHarness::TkHarness(Options options) : display_(options.display_dir) {
  if (options.root_geometry != nullptr) interp_.call("wm", "geometry", ".", options.root_geometry);
  if (options.record_message_boxes) recorder_.emplace(interp_);
  interp_.update();
}

MessageBoxRecorder& TkHarness::message_boxes() {
  if (!recorder_) throw std::logic_error("this harness does not record message boxes");
  return *recorder_;
}

bool TkHarness::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (done()) return true;
    if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) continue;
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // Nothing pending: a worker's post wakes no sleeping test, so look again shortly.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace varnock::test
