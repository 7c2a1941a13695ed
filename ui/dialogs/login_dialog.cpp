#include "ui/dialogs/login_dialog.h"

#include <exception>
#include <system_error>

#include "config/config_file.h"
#include "ui/dialogs/credentials.h"
#include "ui/dialogs/password_prompt.h"
#include "ui/dialogs/secret_prompt.h"
#include "ui/tk/message_box.h"
#include "ui/widgets/screen_length.h"
#include "ui/widgets/thai_font.h"
#include "ui/widgets/widget_path.h"
#include "util/text.h"

namespace varnock::ui {

namespace {

constexpr const char* SETTINGS_CHORD = "<Control-Shift-B>";
constexpr const char* LOGIN_TITLE = "เข้าสู่ระบบ";
constexpr int WIDTH = 600;
constexpr int HEIGHT = 600;
constexpr const char* NOTICE_COLOUR = "#b00000";

std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

LoginDialog::LoginDialog(tk::Interp& interp, const std::string& master, config::Document& cfg,
                         std::function<void()> on_success, LoginServices services)
    : Toplevel(interp, child_path(interp, master, "login")),
      cfg_(cfg),
      on_success_(std::move(on_success)),
      services_(std::move(services)) {
  const std::string& w = path();
  interp.call("wm", "title", w, LOGIN_TITLE);
  interp.call("wm", "resizable", w, false, false);
  const ScreenLength px(interp);
  // Fixed before any content, so the window keeps this size whatever its content asks for; once
  // built, it grows where the content needs more at this screen's scale.
  interp.call("wm", "geometry", w, _center(px(WIDTH), px(HEIGHT)));
  interp.call(w, "configure", "-padx", px(16), "-pady", px(16));
  if (services_.set_window_icon) services_.set_window_icon(w);

  interp.call("ttk::label", w + ".header", "-text", "Varnock", "-font",
              tk::make_list(thai_font_family(interp), 16, "bold"));
  interp.call("pack", w + ".header", "-pady", px.pair(0, 10));
  show_logo();

  const std::string form = w + ".form";
  interp.call("ttk::frame", form);
  interp.call("pack", form, "-expand", true);
  interp.call("ttk::label", form + ".user_label", "-text", "ผู้ใช้");
  interp.call("grid", form + ".user_label", "-row", 0, "-column", 0, "-sticky", "w", "-pady",
              px(6));
  ent_user_ = form + ".user";
  interp.call("ttk::entry", ent_user_, "-width", 28);
  interp.call("grid", ent_user_, "-row", 0, "-column", 1, "-pady", px(6), "-padx", px(4));
  interp.call("ttk::label", form + ".pass_label", "-text", "รหัสผ่าน");
  interp.call("grid", form + ".pass_label", "-row", 1, "-column", 0, "-sticky", "w", "-pady",
              px(6));
  ent_pass_ = form + ".pass";
  interp.call("ttk::entry", ent_pass_, "-width", 28, "-show", "*");
  interp.call("grid", ent_pass_, "-row", 1, "-column", 1, "-pady", px(6), "-padx", px(4));

  // The box shows the registration as it is now; it is not read again later.
  auto_start_var_ = interp.unique_name("autostart");
  const bool registered = services_.is_startup_enabled && services_.is_startup_enabled();
  interp.set_bool(auto_start_var_, registered);
  chk_autostart_ = form + ".autostart";
  interp.call("ttk::checkbutton", chk_autostart_, "-text", "เริ่มโปรแกรมอัตโนมัติ", "-variable",
              auto_start_var_, "-command", command([this] { _toggle_startup(); }));
  interp.call("grid", chk_autostart_, "-row", 2, "-column", 1, "-sticky", "w", "-pady",
              px.pair(4, 0));

  btn_login_ = w + ".login";
  interp.call("ttk::button", btn_login_, "-text", LOGIN_TITLE, "-command",
              command([this] { _do_login(); }));
  interp.call("pack", btn_login_, "-pady", px(10));
  // Created now, placed only when the administrator's chord reveals it.
  btn_settings_ = w + ".settings";
  interp.call("ttk::button", btn_settings_, "-text", "ตั้งค่า (ผู้ใช้ + ฐานข้อมูล)", "-command",
              command([this] { _open_settings(); }));

  show_notices();
  // Room for the settings button too, which the administrator's chord adds below.
  interp.call("pack", btn_settings_, "-pady", px.pair(4, 0));
  _place(WIDTH, HEIGHT);
  interp.call("pack", "forget", btn_settings_);

  bind("all", SETTINGS_CHORD, [this] { _toggle_settings(); });
  bind(w, "<Return>", [this] { _do_login(); });
  bind(w, "<KP_Enter>", [this] { _do_login(); });  // the keypad's Enter means the same
  interp.call("wm", "protocol", w, "WM_DELETE_WINDOW", command([this] { _on_close(); }));
}

LoginDialog::~LoginDialog() {
  // The settings dialogs are children of this window: they go first.
  settings_dialogs_.clear();
  release_logo();
  try {
    interp().unset_var(auto_start_var_);
  } catch (...) {
  }
}

void LoginDialog::show_logo() {
  // Cosmetic: whatever goes wrong, the window is built on without a logo.
  try {
    for (const std::filesystem::path& file : services_.logo_files) {
      std::error_code error;
      if (!std::filesystem::exists(file, error)) continue;
      logo_ = interp().call("image", "create", "photo", "-file", utf8_path(file));
      interp().call("ttk::label", path() + ".logo", "-image", logo_);
      interp().call("pack", path() + ".logo", "-pady", ScreenLength(interp()).pair(0, 10));
      return;
    }
  } catch (const std::exception&) {
    release_logo();
  }
}

void LoginDialog::show_notices() {
  if (services_.notices.empty()) return;
  std::string text;
  for (const std::string& line : services_.notices) text += (text.empty() ? "" : "\n") + line;
  lbl_notices_ = path() + ".notices";
  const ScreenLength px(interp());
  // The window then grows taller rather than cut them: the lines come last and would be the
  // first to go.
  interp().call("ttk::label", lbl_notices_, "-text", text, "-foreground", NOTICE_COLOUR,
                "-wraplength", px(WIDTH - 40), "-justify", "left");
  interp().call("pack", lbl_notices_, "-pady", px.pair(6, 0), "-fill", "x");
}

void LoginDialog::release_logo() noexcept {
  if (logo_.empty()) return;
  try {
    interp().call("image", "delete", logo_);
  } catch (...) {
  }
  logo_.clear();
}

void LoginDialog::_do_login() {
  const std::string user = interp().call(ent_user_, "get");
  const std::string password = interp().call(ent_pass_, "get");
  if (!credentials_match(cfg_.root(), user, password)) {
    tk::show_error(interp(), LOGIN_TITLE, "ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง", path());
    return;
  }
  if (must_choose_new_password(user, password) && !choose_new_password(user, password)) return;
  unbind("all", SETTINGS_CHORD);
  destroy();  // closes any settings dialog over it as well
  release_logo();
  if (on_success_) on_success_();
}

bool LoginDialog::choose_new_password(const std::string& user, const std::string& password) {
  const std::string old_password = util::trim(password);
  const std::optional<std::string> chosen = ask_new_password(interp(), path(), old_password);
  if (!exists() || !chosen) return false;  // cancelled: no login with the known password
  replace_password(cfg_.root(), util::trim(user), old_password, *chosen);
  interp().call(ent_pass_, "delete", 0, "end");
  const config::SaveResult saved = config::save_config(cfg_);
  // The document holds the new password whatever the outcome; the user learns where it stands.
  if (!saved.ok)
    tk::show_warning(interp(), LOGIN_TITLE, "บันทึกรหัสผ่านใหม่ลงไฟล์ไม่สำเร็จ:\n" + saved.message, path());
  return true;
}

void LoginDialog::_on_close() {
  unbind("all", SETTINGS_CHORD);
  interp().call("destroy", ".");
}

void LoginDialog::_toggle_settings() {
  settings_visible_ = !settings_visible_;
  if (settings_visible_) {
    interp().call("pack", btn_settings_, "-pady", ScreenLength(interp()).pair(4, 0));
  } else {
    interp().call("pack", "forget", btn_settings_);
  }
}

void LoginDialog::_open_settings() {
  const std::optional<std::string> typed =
      ask_password(interp(), path(), "รหัสผ่าน", "กรุณาใส่รหัสผ่านเพื่อแก้ไขการตั้งค่า");
  if (!exists()) return;  // the application ended while the prompt was up
  if (!typed || !passphrase_matches(*typed)) {
    tk::show_error(interp(), "รหัสผ่านไม่ถูกต้อง", "ป้อนรหัสผ่านไม่ถูกต้อง", path());
    return;
  }
  // Dialogs closed since are dropped here, never from inside their own callbacks.
  std::erase_if(settings_dialogs_, [](const auto& dialog) { return !dialog->exists(); });
  settings_dialogs_.push_back(std::make_unique<SettingsDialog>(
      interp(), path(), cfg_, [] {}, services_.set_window_icon));
}

void LoginDialog::_toggle_startup() {
  try {
    if (interp().get_bool(auto_start_var_)) {
      if (services_.enable_startup) services_.enable_startup();
    } else {
      if (services_.disable_startup) services_.disable_startup();
    }
  } catch (const std::exception& failure) {
    // The box keeps the state the user gave it.
    try {
      tk::show_error(interp(), "Startup", std::string("ตั้งค่า Startup ไม่สำเร็จ:\n") + failure.what(),
                     path());
    } catch (...) {
    }
  }
}

}  // namespace varnock::ui
