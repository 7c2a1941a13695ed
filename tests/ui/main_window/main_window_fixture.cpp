/*
 * Drives a real main window through Tcl commands on its widgets and reads back what they show.
 * Construction empties the application folder and registers the fonts before the interpreter
 * starts; open_window() must then come before anything that uses app(), which has no window to
 * return until that point or after close_window(). Selecting and pressing end with update(), so a
 * reader called next sees the handlers' effects, while type_into() and press_close() leave pending
 * events to the caller.
 */
#include "tests/ui/main_window/main_window_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/config_file.h"
#include "config/defaults.h"
#include "config/paths.h"
#include "shell/program_fonts.h"
#include "shell/resources.h"
#include "tests/support/test_env.h"

namespace varnock::test {
namespace {

// One temporary APPDATA per process, removed at exit.
class ProcessAppData {
 public:
  ProcessAppData() {
    folder_ = make_temp_dir("varnock-ui-");
    set_env("APPDATA", folder_.string());
  }
  ~ProcessAppData() {
    // The error_code overload keeps a failed removal from throwing out of a destructor at process
    // exit.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

void ensure_process_appdata() {
  // A function-local static: the first call creates the folder and sets APPDATA, later calls do
  // nothing, and the folder goes at process exit.
  static const ProcessAppData appdata;
}

}  // namespace

MainWindowTest::FreshAppFolder::FreshAppFolder() {
  ensure_process_appdata();
  const std::filesystem::path folder = config::CONFIG_PATH().parent_path();
  // Removing a folder that does not exist is no error, so the first test of a process passes
  // through here like the later ones.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

MainWindowTest::ProgramFonts::ProgramFonts()
    : faces(shell::register_program_fonts(shell::resource_path("fonts"))) {}

MainWindowTest::MainWindowTest() = default;

// Members are built in declaration order, so the folder and the fonts are ready before tk_ here
// too. They go in reverse, which destroys the window while its interpreter is still alive.
MainWindowTest::MainWindowTest(TkHarness::Options options) : tk_(options) {}

MainWindowTest::~MainWindowTest() = default;

config::Json document_with_jobs(config::Json jobs) {
  config::Json document = config::DEFAULT_CFG();
  document["jobs"] = std::move(jobs);
  return document;
}

void MainWindowTest::open_window(const config::Json& document) {
  config::Document stored(document);
  const config::SaveResult saved = config::save_config(stored);
  ASSERT_TRUE(saved.ok) << saved.message;
  // The new window is built before the assignment frees an old one, so a test that reopens calls
  // close_window() first.
  app_ = std::make_unique<ui::VarnockApp>(interp());
  update();
}

std::filesystem::path MainWindowTest::config_path() {
  return config::CONFIG_PATH();
}

std::filesystem::path MainWindowTest::app_folder() {
  return config_path().parent_path();
}

config::Json MainWindowTest::stored_file() {
  std::ifstream in(config_path(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return config::Json::parse(text.str());
}

void MainWindowTest::select_row(const std::string& id) {
  // Tk queues the treeview's selection event instead of running its handlers at once; the update()
  // below delivers it.
  interp().call(app().tree, "selection", "set", id);
  update();
}

void MainWindowTest::select_nothing() {
  interp().call(app().tree, "selection", "set", std::vector<std::string>{});
  update();
}

void MainWindowTest::type_into(const std::string& text_widget, const std::string& text) {
  interp().call(text_widget, "delete", "1.0", "end");
  interp().call(text_widget, "insert", "end", text);
}

std::string MainWindowTest::bar_button(const std::string& label) {
  // The add button's path without its last part is the bar: ".top.bar.add" would give ".top.bar",
  // whose children are then searched.
  const std::string bar = app().btn_add.substr(0, app().btn_add.rfind('.'));
  for (const std::string& child : interp().call_list("winfo", "children", bar)) {
    if (interp().call(child, "cget", "-text") == label) return child;
  }
  return {};
}

int MainWindowTest::heading_width(const std::string& heading) {
  std::string font = interp().call("ttk::style", "lookup", "Heading", "-font");
  if (font.empty()) font = "TkHeadingFont";
  // -padding: one value for every side, or left top right bottom (missing ones repeat).
  const std::vector<std::string> pad =
      interp().call_list("ttk::style", "lookup", "Heading", "-padding");
  // A padding of "4" gives 4 on both sides, "4 2" also gives 4 and 4, and "4 2 6" gives 4 on the
  // left and 6 on the right.
  const int left = pad.empty() ? 0 : std::stoi(pad[0]);
  const int right = pad.size() >= 3 ? std::stoi(pad[2]) : left;
  return std::stoi(interp().call("font", "measure", font, heading)) + left + right;
}

std::string MainWindowTest::status_text() {
  return interp().call(app().status, "cget", "-text");
}

bool MainWindowTest::window_closed() {
  try {
    return interp().call("winfo", "exists", ".") != "1";
  } catch (const ui::tk::TclError&) {
    return true;  // "application has been destroyed"
  }
}

void MainWindowTest::press_close() {
  // Without a command argument, `wm protocol` returns the script bound to the close button, and
  // `eval` runs it before this returns. A test can therefore check at once whether the window went
  // or is waiting.
  interp().call("eval", interp().call("wm", "protocol", ".", "WM_DELETE_WINDOW"));
}

void MainWindowTest::press(const std::string& label) {
  const std::string button = bar_button(label);
  ASSERT_FALSE(button.empty()) << "no button " << label;
  interp().call(button, "invoke");
  update();
}

std::vector<std::string> MainWindowTest::job_row_ids() {
  return interp().call_list(app().tree, "children", "");
}

std::vector<std::vector<std::string>> MainWindowTest::job_rows() {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& id : job_row_ids()) {
    rows.push_back(interp().call_list(app().tree, "item", id, "-values"));
  }
  return rows;
}

std::vector<std::string> MainWindowTest::selected_ids() {
  return interp().call_list(app().tree, "selection");
}

std::vector<std::string> MainWindowTest::preview_headings() {
  std::vector<std::string> headings;
  for (const std::string& column : interp().call_list(app().preview, "cget", "-columns")) {
    headings.push_back(interp().call(app().preview, "heading", column, "-text"));
  }
  return headings;
}

std::vector<std::vector<std::string>> MainWindowTest::preview_rows() {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& id : interp().call_list(app().preview, "children", "")) {
    rows.push_back(interp().call_list(app().preview, "item", id, "-values"));
  }
  return rows;
}

std::string MainWindowTest::text_of(const std::string& text_widget) {
  return interp().call(text_widget, "get", "1.0", "end-1c");
}

std::vector<std::string> MainWindowTest::log_lines() {
  const std::string text = interp().call(app().log, "get", "1.0", "end-1c");
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Without a further newline, `end` is npos and the rest of the text is taken. For "x\ny" start
    // goes 0, 2, 3 and the loop ends; a final newline adds no empty line.
    std::string line = text.substr(start, end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    // "[YYYY-MM-DD HH:MM:SS] "
    EXPECT_GE(line.size(), 22u) << line;
    // The stamp is a bracket, 19 characters of date and time, then "] " at positions 20 and 21, so
    // the text starts at 22. A shorter line has already failed the test and is skipped, since
    // substr() throws when its start lies past the end.
    if (line.size() < 22) continue;
    EXPECT_EQ(line[0], '[') << line;
    EXPECT_EQ(line.substr(20, 2), "] ") << line;
    lines.push_back(line.substr(22));
  }
  return lines;
}

bool MainWindowTest::log_has(const std::string& line) {
  // Matches a whole line, not a part of one, and reads the pane anew on each call, so it can serve
  // as a condition for run_until().
  for (const std::string& logged : log_lines()) {
    if (logged == line) return true;
  }
  return false;
}

}  // namespace varnock::test
