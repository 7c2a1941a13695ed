/*
 * Builds the settings window and writes its edits into a document held by reference, which must
 * outlive the dialog. User changes come from the editor's callback or the delete question, go into
 * "users" and are saved at once by save_users. The database fields and the check box stay in Tk
 * until _save copies them into the document, saves it, calls on_saved_ and closes the window. List
 * rows and entries of "users" share their index, which is tested again when a change is applied.
 */
#include "ui/dialogs/settings_dialog.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "config/config_file.h"
#include "config/config_passphrase.h"
#include "config/failure_settings.h"
#include "config/paths.h"
#include "connectors/mysql_handles.h"
#include "connectors/query_runner.h"
#include "ui/dialogs/db_fields.h"
#include "ui/dialogs/secret_prompt.h"
#include "ui/tk/message_box.h"
#include "ui/widgets/labeled_entry.h"
#include "ui/widgets/screen_length.h"
#include "ui/widgets/widget_path.h"

namespace varnock::ui {

namespace {

constexpr const char* TEST_TITLE = "ทดสอบเชื่อมต่อ";
constexpr const char* PORT_NOT_WHOLE = "Port ต้องเป็นเลขจำนวนเต็ม";
constexpr const char* RETRY_LABEL = "ลองส่งใหม่อัตโนมัติเมื่อส่งไม่สำเร็จ (1, 2, 5, 10 นาที)";
// The check box's row, taken from the tabs so that they keep their content whole.
constexpr int RETRY_ROW_HEIGHT = 30;
// The designed size, in pixels at 96 DPI.
constexpr int WIDTH = 520;
constexpr int HEIGHT = 420 + RETRY_ROW_HEIGHT;

// For changing the list: operator[] creates a missing "users" as null, and anything but an array
// is replaced by an empty one, so the caller can append at once. _refresh_users and selected_user
// use find instead, which leaves the document as it is.
config::Json& users_array(config::Document& cfg) {
  config::Json& users = cfg.root()["users"];
  if (!users.is_array()) users = config::Json::array();
  return users;
}

// A missing member, or one that is not a string, reads as empty text instead of throwing:
// {"username": 5} gives "".
std::string member_text(const config::Json& entry, const char* name) {
  if (!entry.is_object()) return {};
  const auto found = entry.find(name);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

config::Json user_entry(const std::string& username, const std::string& password) {
  config::Json entry = config::Json::object();
  entry["username"] = username;
  entry["password"] = password;
  return entry;
}

}  // namespace

SettingsDialog::SettingsDialog(tk::Interp& interp, const std::string& master, config::Document& cfg,
                               std::function<void()> on_saved, WindowIconFn set_window_icon)
    : Toplevel(interp, child_path(interp, master, "settings")),
      cfg_(cfg),
      on_saved_(std::move(on_saved)),
      set_window_icon_(std::move(set_window_icon)) {
  const std::string& w = path();
  interp.call("wm", "title", w, "ตั้งค่า - ผู้ใช้ + ฐานข้อมูล");
  if (set_window_icon_) set_window_icon_(w);
  interp.call("wm", "resizable", w, false, false);
  const ScreenLength px(interp);
  interp.call("wm", "geometry", w, _center(px(WIDTH), px(HEIGHT)));
  interp.call(w, "configure", "-padx", px(10), "-pady", px(10));

  notebook_ = w + ".tabs";
  interp.call("ttk::notebook", notebook_);
  interp.call("pack", notebook_, "-fill", "both", "-expand", true);

  const std::string users_tab = notebook_ + ".users";
  interp.call("ttk::frame", users_tab);
  interp.call(notebook_, "add", users_tab, "-text", "ผู้ใช้");
  users_list_ = users_tab + ".list";
  // Not exporting the selection keeps the chosen row while text is selected in another field.
  interp.call("listbox", users_list_, "-height", 8, "-selectmode", "single", "-exportselection",
              false);
  interp.call("pack", users_list_, "-fill", "x", "-padx", px(6), "-pady", px(6));
  const std::string user_buttons = users_tab + ".buttons";
  interp.call("ttk::frame", user_buttons);
  interp.call("pack", user_buttons, "-fill", "x", "-padx", px(6), "-pady", px.pair(0, 6));
  btn_add_ = button(user_buttons + ".add", "เพิ่มผู้ใช้", &SettingsDialog::_add_user);
  interp.call("pack", btn_add_, "-side", "left");
  btn_edit_ = button(user_buttons + ".edit", "แก้ไข", &SettingsDialog::_edit_user);
  interp.call("pack", btn_edit_, "-side", "left", "-padx", px(6));
  btn_delete_ = button(user_buttons + ".delete", "ลบ", &SettingsDialog::_del_user);
  interp.call("pack", btn_delete_, "-side", "left");
  btn_passphrase_ =
      button(user_buttons + ".passphrase", "เปลี่ยนรหัสผ่านผู้ดูแล", &SettingsDialog::_change_passphrase);
  interp.call("pack", btn_passphrase_, "-side", "right");

  const std::string db_tab = notebook_ + ".db";
  interp.call("ttk::frame", db_tab);
  interp.call(notebook_, "add", db_tab, "-text", "ฐานข้อมูล");
  // Looked up with find, so that opening the dialog adds no "db" to the document; without one, the
  // texts come from an empty object.
  const auto db = cfg_.root().find("db");
  const DbFieldTexts shown = db_field_texts(db != cfg_.root().end() ? *db : config::Json::object());
  db_host_ = _labeled_entry(interp, db_tab, "Host", shown.host);
  db_port_ = _labeled_entry(interp, db_tab, "Port", shown.port);
  db_user_ = _labeled_entry(interp, db_tab, "User", shown.user);
  db_pass_ = _labeled_entry(interp, db_tab, "Password", shown.password, "*");
  db_name_ = _labeled_entry(interp, db_tab, "Database", shown.database);
  btn_test_ = button(db_tab + ".test", TEST_TITLE, &SettingsDialog::_test_conn);
  interp.call("pack", btn_test_, "-pady", px(6));

  btn_save_ = button(w + ".save", "บันทึก", &SettingsDialog::_save);
  // Packed before the notebook, from the bottom: a dialog cut down to a small screen takes the
  // room from the tabs and keeps its closing button.
  interp.call("pack", btn_save_, "-side", "bottom", "-pady", px(10), "-before", notebook_);

  // Below the tabs: it is neither a user nor a database setting, and "บันทึก" stores it.
  retry_var_ = interp.unique_name("retry_failed_runs");
  // Set before the check box is created: a ttk check button tied to a variable that does not exist
  // starts in the undetermined state, neither on nor off.
  interp.set_bool(retry_var_, config::retry_failed_runs(cfg_));
  chk_retry_ = w + ".retry";
  interp.call("ttk::checkbutton", chk_retry_, "-text", RETRY_LABEL, "-variable", retry_var_);
  // Takes its place in the packing order after the save button and before the tabs. The button
  // already holds the bottom edge, so this row lies directly above it.
  interp.call("pack", chk_retry_, "-side", "bottom", "-anchor", "w", "-padx", px(6), "-pady",
              px.pair(6, 0), "-before", notebook_);

  _refresh_users();
  // The tabs' rows and buttons grow with the fonts at a larger scale: never cut below them.
  _place(WIDTH, HEIGHT);
}

SettingsDialog::~SettingsDialog() {
  // The check box goes first, so no widget is left tied to a variable that is gone.
  try {
    destroy();
  } catch (...) {  // Tk has ended
  }
  try {
    interp().unset_var(retry_var_);
  } catch (...) {
  }
}

std::string SettingsDialog::button(const std::string& path, const char* text,
                                   void (SettingsDialog::*handler)()) {
  interp().call("ttk::button", path, "-text", text, "-command",
                command([this, handler] { (this->*handler)(); }));
  return path;
}

// Rebuilds the whole list, one row per entry and in the same order, even for an entry without a
// readable name, which becomes a blank row. Skipping such an entry would shift the rows that
// selected_user takes as indexes.
void SettingsDialog::_refresh_users() {
  interp().call(users_list_, "delete", 0, "end");
  const auto users = cfg_.root().find("users");
  if (users == cfg_.root().end() || !users->is_array()) return;
  for (const config::Json& entry : *users)
    interp().call(users_list_, "insert", "end", member_text(entry, "username"));
}

// The row number is used as the index into "users" and is checked against the array, which may
// have shrunk since the list was filled: row 2 with two entries left gives nothing. A returned
// index is therefore valid at that moment.
std::optional<std::size_t> SettingsDialog::selected_user() const {
  const std::vector<std::string> selection = interp().call_list(users_list_, "curselection");
  if (selection.empty()) return std::nullopt;
  const std::size_t index = std::stoul(selection.front());
  const auto users = cfg_.root().find("users");
  if (users == cfg_.root().end() || !users->is_array() || index >= users->size())
    return std::nullopt;
  return index;
}

void SettingsDialog::open_editor(const char* title, const std::string& username,
                                 const std::string& password, UserEditDialog::OnOk on_ok) {
  // The editor before this one is closed (it held the grab until then), so dropping it here
  // runs none of its code.
  editor_.reset();
  // The separate reset above matters: assignment alone would construct the new editor, a child of
  // the same window, before the old one was destroyed.
  editor_ = std::make_unique<UserEditDialog>(interp(), path(), title, username, password,
                                             std::move(on_ok), set_window_icon_);
}

void SettingsDialog::save_users() {
  // The result is not shown: the change stays in memory, where the login window uses it.
  config::save_config(cfg_);
  _refresh_users();
}

void SettingsDialog::_add_user() {
  open_editor("เพิ่มผู้ใช้", "", "", [this](const std::string& username, const std::string& password) {
    // The name arrives trimmed, so one made of blanks ends here too. Nothing is added, and the
    // editor still closes after the callback.
    if (username.empty()) return;
    users_array(cfg_).push_back(user_entry(username, password));
    save_users();
  });
}

void SettingsDialog::_edit_user() {
  const std::optional<std::size_t> index = selected_user();
  if (!index) return;
  // selected_user has shown that "users" is an array holding this index. The callback below
  // captures the index and not this reference, which a later change to the array could leave
  // dangling.
  const config::Json& entry = cfg_.root()["users"][*index];
  open_editor("แก้ไขผู้ใช้", member_text(entry, "username"), member_text(entry, "password"),
              [this, at = *index](const std::string& username, const std::string& password) {
                config::Json& users = users_array(cfg_);
                // The callback runs later than the selection, so the index is tested against the
                // array as it is now.
                if (at >= users.size()) return;
                users[at] = user_entry(username, password);
                save_users();
              });
}

void SettingsDialog::_del_user() {
  const std::optional<std::size_t> index = selected_user();
  if (!index) return;
  if (!tk::ask_yes_no(interp(), "ยืนยัน", "ลบผู้ใช้หรือไม่?", path())) return;
  if (!exists()) return;  // the application ended while the question was up
  config::Json& users = users_array(cfg_);
  // Other events can run while the question is up, so the index taken before it is tested once
  // more.
  if (*index >= users.size()) return;
  users.erase(users.begin() + static_cast<std::ptrdiff_t>(*index));
  save_users();
}

// The texts are given by position and are all strings, so a changed order would still compile and
// put, say, the user into the host.
DbFieldTexts SettingsDialog::field_texts() const {
  tk::Interp& in = interp();
  return {in.call(db_host_, "get"), in.call(db_port_, "get"), in.call(db_user_, "get"),
          in.call(db_pass_, "get"), in.call(db_name_, "get")};
}

void SettingsDialog::_test_conn() {
  try {
    const std::optional<config::Json> db = read_db_fields(field_texts());
    // Thrown so that a bad port reaches the same error box as a failed connection. The test uses
    // the texts as typed and does not touch the document.
    if (!db) throw std::invalid_argument(PORT_NOT_WHOLE);
    connectors::Connection connection = connectors::test_db_conn(*db);
    connection.close();
  } catch (const std::exception& failure) {
    tk::show_error(interp(), TEST_TITLE, failure.what(), path());
    return;
  }
  tk::show_info(interp(), TEST_TITLE, "เชื่อมต่อสำเร็จ", path());
}

void SettingsDialog::store_retry_setting() {
  // Ticked stores true. Unticked stores false over an existing member, and leaves a document
  // without the member unchanged.
  const bool on = interp().get_bool(retry_var_);
  // Left out of a document that never had it: absent and false both mean off.
  if (on || cfg_.root().contains(config::RETRY_FAILED_RUNS))
    cfg_.root()[config::RETRY_FAILED_RUNS] = on;
}

void SettingsDialog::_change_passphrase() {
  const std::optional<std::string> chosen = ask_new_passphrase(interp(), path());
  if (!chosen || !exists()) return;
  // Works on the document in memory, user changes included. Texts still in the database fields are
  // not part of it, since they enter the document in _save.
  const config::SaveResult result = config::change_passphrase(cfg_, config::CONFIG_PATH(), *chosen);
  if (!result.ok) {
    tk::show_error(interp(), "เปลี่ยนรหัสผ่านผู้ดูแล", result.message, path());
    return;
  }
  tk::show_info(interp(), "เปลี่ยนรหัสผ่านผู้ดูแล",
                "เปลี่ยนรหัสผ่านผู้ดูแลแล้ว: การตั้งค่าทั้งหมดปิดผนึกด้วยรหัสผ่านใหม่ — จดเก็บไว้ในที่ปลอดภัย", path());
}

void SettingsDialog::_save() {
  const std::optional<config::Json> db = read_db_fields(field_texts());
  // The fields are read before anything is changed, so a refused port leaves the document as it
  // was, the retry setting included.
  if (!db) return;  // the dialog stays open with its fields
  cfg_.root()["db"] = *db;
  store_retry_setting();
  const config::SaveResult result = config::save_config(cfg_);
  // A failed save does not stop the steps below: the new settings stay in memory, on_saved_ is
  // called and the dialog closes.
  if (!result.ok && !result.message.empty())
    tk::show_warning(interp(), "บันทึก", result.message, path());
  // Called while the dialog object is still needed: the callback must not delete it, because
  // destroy() follows.
  if (on_saved_) on_saved_();
  destroy();
}

}  // namespace varnock::ui
