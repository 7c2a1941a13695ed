/*
 * Implements the gestures and readings that the editor tests share. The gestures call Tk commands
 * on the widgets of whichever dialog the main window holds in app().dialog, and most then run
 * pending events so that the effects are in place when they return. The readings come from the
 * unit table, the scheduler's keys and config.json, the file both through the loader and as raw
 * bytes.
 */
#include "tests/ui/editors/editors_fixture.h"

#include <fstream>
#include <sstream>

#include "config/config_file.h"
#include "jobs/schedule_binding.h"

namespace varnock::test {

// The cast gives null for another kind of dialog as well as for none, and a closed window may
// still have its object; all three end in the exception.
ui::JobEditor& EditorsTest::editor() {
  auto* editor = dynamic_cast<ui::JobEditor*>(app().dialog.get());
  if (editor == nullptr || !editor->exists()) throw std::runtime_error("no job editor is open");
  return *editor;
}

ui::TelegramSettingsDialog& EditorsTest::units() {
  auto* dialog = dynamic_cast<ui::TelegramSettingsDialog*>(app().dialog.get());
  if (dialog == nullptr || !dialog->exists()) throw std::runtime_error("no units dialog is open");
  return *dialog;
}

bool EditorsTest::dialog_open() {
  return app().dialog != nullptr && app().dialog->exists();
}

void EditorsTest::click(const std::string& widget) {
  interp().call(widget, "invoke");
  update();
}

// Clears the entry first, so the text replaces what was shown; an empty text just empties it.
void EditorsTest::type(const std::string& entry, std::string_view text) {
  interp().call(entry, "delete", 0, "end");
  interp().call(entry, "insert", 0, text);
}

void EditorsTest::choose_unit(const std::string& unit) {
  // What the drop-down does when an item is picked from its list.
  const std::string& box = editor().cmb_unit();
  // Setting a combobox from code sends no event, so the selection event has to be generated for
  // the editor to react.
  interp().call(box, "set", unit);
  interp().call("event", "generate", box, "<<ComboboxSelected>>");
  update();
}

void EditorsTest::select_unit_row(const std::string& id) {
  interp().call(units().tv(), "selection", "set", id);
  update();
}

std::vector<std::vector<std::string>> EditorsTest::unit_rows() {
  std::vector<std::vector<std::string>> rows;
  const std::string& tv = units().tv();
  // The empty string names the invisible root of the tree, so this walks the top-level rows in
  // display order.
  for (const std::string& id : interp().call_list(tv, "children", "")) {
    rows.push_back(interp().call_list(tv, "item", id, "-values"));
  }
  return rows;
}

std::set<std::string> EditorsTest::schedule_keys() {
  const std::vector<std::string> keys = app().scheduler->keys();
  return {keys.begin(), keys.end()};
}

// Keys depend on the record as well as the token, so a caller passes the record that is current
// after a save. Repeated tokens fall together in the set.
std::set<std::string> EditorsTest::keys_for(const config::JobRecord& job,
                                            const std::vector<std::string>& tokens) {
  std::set<std::string> keys;
  for (const std::string& token : tokens) keys.insert(jobs::schedule_entry_key(job, token));
  return keys;
}

config::Document EditorsTest::loaded_file() {
  return config::load_config_from(config_path());
}

// Binary mode keeps line ends unconverted, so two readings can be compared byte for byte.
std::string EditorsTest::file_bytes() {
  std::ifstream in(config_path(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace varnock::test
