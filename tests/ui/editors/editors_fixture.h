// The real main window (document, config.json and scheduler) with its job editor and Telegram
// units dialog, and the gestures the tests make in them the way a user would.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/document.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/editors/job_editor.h"
#include "ui/editors/telegram_settings_dialog.h"

namespace varnock::test {

class EditorsTest : public MainWindowTest {
 protected:
  using Json = config::Json;

  EditorsTest() = default;
  explicit EditorsTest(TkHarness::Options options) : MainWindowTest(options) {}

  // Bar buttons.
  static constexpr const char* ADD = "\u2795เพิ่ม";
  static constexpr const char* EDIT = "\u270F\uFE0Fแก้ไข";
  static constexpr const char* SET_TG = "\u2699\uFE0FSetTG";

  // The dialog the main window opened last; the test fails when it is not of that kind or closed.
  ui::JobEditor& editor();
  ui::TelegramSettingsDialog& units();
  bool dialog_open();

  // Gestures.
  void click(const std::string& widget);  // a button or check box
  void type(const std::string& entry, std::string_view text);
  void choose_unit(const std::string& unit);
  void select_unit_row(const std::string& id);

  // What shows.
  bool ticked(const std::string& var) { return interp().get_bool(var); }
  std::string entry_text(const std::string& entry) { return interp().call(entry, "get"); }
  std::vector<std::vector<std::string>> unit_rows();

  // The schedule: entry keys now, and the keys `job` should have for `tokens`.
  std::set<std::string> schedule_keys();
  static std::set<std::string> keys_for(const config::JobRecord& job,
                                        const std::vector<std::string>& tokens);
  // config.json read back through the loader, so sealed members come back plain.
  static config::Document loaded_file();
  static std::string file_bytes();
};

}  // namespace varnock::test
