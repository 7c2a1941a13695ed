// A real main window in a real Tk interpreter on the test display, over a configuration folder of
// its own.
//
// config.json lives where CONFIG_PATH() says, and that path is fixed at its first use in a
// process. Each test binary therefore points APPDATA at a fresh temporary folder before anything
// asks for the path (ctest runs every test case in a process of its own, so parallel cases never
// share a folder), and each test empties the application folder before writing its document.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/document.h"
#include "tests/support/tk_harness.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::test {

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest();                                     // APPDATA first, then the interpreter
  explicit MainWindowTest(TkHarness::Options options);  // another display or root size
  ~MainWindowTest() override;

  // Saves `document` as config.json and builds the main window on it.
  void open_window(const config::Json& document);

  ui::tk::Interp& interp() { return tk_.interp(); }
  MessageBoxRecorder& boxes() { return tk_.message_boxes(); }
  ui::VarnockApp& app() { return *app_; }
  void close_window() { app_.reset(); }

  // The user's gestures.
  void select_row(const std::string& id);
  void select_nothing();
  void type_into(const std::string& text_widget, const std::string& text);
  void press(const std::string& label);  // invokes the bar button with this exact label
  void update() { tk_.update(); }
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return tk_.run_until(done, timeout);
  }

  // What the user sees.
  std::vector<std::vector<std::string>> job_rows();  // values of each row, in order
  std::vector<std::string> job_row_ids();
  std::vector<std::string> selected_ids();
  std::vector<std::string> preview_headings();
  std::vector<std::vector<std::string>> preview_rows();
  std::string text_of(const std::string& text_widget);
  // The log pane's lines without their time stamps; every pane line must carry one.
  std::vector<std::string> log_lines();
  bool log_has(const std::string& line);
  std::string bar_button(const std::string& label);  // widget path, empty when absent
  // Pixels a job table heading needs to show whole: its text in the heading font and the
  // heading's padding at either side.
  int heading_width(const std::string& heading);
  // The status line under the panes.
  std::string status_text();
  // Whether the root window is gone (the program's event loop would have ended).
  bool window_closed();
  // The root window's close button, as the window manager presses it.
  void press_close();

  // How many faces of the program's own the process registered (0 where the system's are used).
  int program_faces() const { return fonts_.faces; }

  // The file as stored, parsed; and the path.
  static std::filesystem::path config_path();
  static config::Json stored_file();
  static std::filesystem::path app_folder();

 private:
  struct FreshAppFolder {
    FreshAppFolder();
  };
  // The program's own fonts, registered as start-up does before Tk opens a font (Windows).
  struct ProgramFonts {
    ProgramFonts();
    int faces = 0;
  };

  FreshAppFolder folder_;  // before the interpreter and the window
  ProgramFonts fonts_;
  TkHarness tk_;
  std::unique_ptr<ui::VarnockApp> app_;
};

// A document with the given jobs and everything else at its defaults.
config::Json document_with_jobs(config::Json jobs);

}  // namespace varnock::test
