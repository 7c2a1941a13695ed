// The login window: the first window of a run, and the way to the administrator's settings.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/document.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/widgets/toplevel.h"

namespace varnock::ui {

// What the login window needs from the application shell.
struct LoginServices {
  WindowIconFn set_window_icon;
  // Where the logo may lie, in lookup order; the first file that exists is shown.
  std::vector<std::filesystem::path> logo_files;
  // Autostart registration: reading never fails; changing it throws on failure.
  std::function<bool()> is_startup_enabled;
  std::function<void()> enable_startup;
  std::function<void()> disable_startup;
  // Lines the operator must see before logging in (e.g. that a second program could run on the
  // same configuration), shown in the window; none shows nothing.
  std::vector<std::string> notices;
};

class LoginDialog : public Toplevel {
 public:
  // `cfg` is held by reference: the settings dialogs edit this very document, so their changes
  // count for the next attempt. `on_success` runs once, after a successful login has closed the
  // window.
  LoginDialog(tk::Interp& interp, const std::string& master, config::Document& cfg,
              std::function<void()> on_success, LoginServices services);
  ~LoginDialog() override;

  void _do_login();
  void _on_close();
  void _toggle_settings();
  void _open_settings();
  void _toggle_startup();

  const std::string& ent_user() const { return ent_user_; }
  const std::string& ent_pass() const { return ent_pass_; }
  const std::string& btn_login() const { return btn_login_; }
  const std::string& btn_settings() const { return btn_settings_; }
  const std::string& chk_autostart() const { return chk_autostart_; }
  // The label of LoginServices::notices; empty when there are none.
  const std::string& lbl_notices() const { return lbl_notices_; }
  // The Tcl variable behind the autostart check box.
  const std::string& auto_start_var() const { return auto_start_var_; }
  // The logo's image, empty when the window shows none.
  const std::string& _logo256() const { return logo_; }
  bool settings_visible() const { return settings_visible_; }
  const std::vector<std::unique_ptr<SettingsDialog>>& settings_dialogs() const {
    return settings_dialogs_;
  }

 private:
  // The forced change of a built-in account's known password; false when it was cancelled.
  bool choose_new_password(const std::string& user, const std::string& password);
  void show_logo();
  void show_notices();
  void release_logo() noexcept;

  config::Document& cfg_;
  std::function<void()> on_success_;
  LoginServices services_;
  std::string ent_user_, ent_pass_, btn_login_, btn_settings_, chk_autostart_, lbl_notices_;
  std::string auto_start_var_;
  std::string logo_;
  bool settings_visible_ = false;
  std::vector<std::unique_ptr<SettingsDialog>> settings_dialogs_;
};

}  // namespace varnock::ui
