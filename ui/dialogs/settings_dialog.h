// The administrator's settings: the user entries, the database connection and whether failed
// runs are tried again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/document.h"
#include "ui/dialogs/db_fields.h"
#include "ui/dialogs/user_edit_dialog.h"
#include "ui/widgets/toplevel.h"

namespace varnock::ui {

// Not modal. Edits `cfg` in place (the login window's document, so a user added here can log in
// at once) and saves each change through save_config.
class SettingsDialog : public Toplevel {
 public:
  SettingsDialog(tk::Interp& interp, const std::string& master, config::Document& cfg,
                 std::function<void()> on_saved = {}, WindowIconFn set_window_icon = {});
  ~SettingsDialog() override;

  void _refresh_users();
  void _add_user();
  void _edit_user();
  void _del_user();
  void _test_conn();
  void _save();
  // A new administrator passphrase; the whole document is sealed anew under it in one save.
  void _change_passphrase();

  const std::string& users_list() const { return users_list_; }
  const std::string& notebook() const { return notebook_; }
  const std::string& db_host() const { return db_host_; }
  const std::string& db_port() const { return db_port_; }
  const std::string& db_user() const { return db_user_; }
  const std::string& db_pass() const { return db_pass_; }
  const std::string& db_name() const { return db_name_; }
  const std::string& btn_add() const { return btn_add_; }
  const std::string& btn_edit() const { return btn_edit_; }
  const std::string& btn_delete() const { return btn_delete_; }
  const std::string& btn_test() const { return btn_test_; }
  const std::string& btn_save() const { return btn_save_; }
  const std::string& btn_passphrase() const { return btn_passphrase_; }
  // The check box for second tries of failed runs, and its Tcl variable.
  const std::string& chk_retry() const { return chk_retry_; }
  const std::string& retry_var() const { return retry_var_; }
  // The user editor opened last (it may be closed already), or nullptr.
  UserEditDialog* user_editor() const { return editor_.get(); }

 private:
  std::string button(const std::string& path, const char* text, void (SettingsDialog::*handler)());
  // The selected row of the user list, when it names an entry of "users".
  std::optional<std::size_t> selected_user() const;
  void open_editor(const char* title, const std::string& username, const std::string& password,
                   UserEditDialog::OnOk on_ok);
  void save_users();
  DbFieldTexts field_texts() const;
  // The check box into "retry_failed_runs".
  void store_retry_setting();

  config::Document& cfg_;
  std::function<void()> on_saved_;
  WindowIconFn set_window_icon_;
  std::string notebook_;
  std::string users_list_;
  std::string db_host_, db_port_, db_user_, db_pass_, db_name_;
  std::string btn_add_, btn_edit_, btn_delete_, btn_test_, btn_save_, btn_passphrase_;
  std::string chk_retry_, retry_var_;
  std::unique_ptr<UserEditDialog> editor_;
};

}  // namespace varnock::ui
