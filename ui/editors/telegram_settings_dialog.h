// The Telegram units dialog: the unit entries ("telegram_list"), the default delivery target
// ("telegram") and where alerts about failed reports go ("alert_target"), edited in place in the
// main window's document.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "config/document.h"
#include "ui/widgets/toplevel.h"

namespace varnock::ui {

class TelegramSettingsDialog : public Toplevel {
 public:
  // Receives the new default delivery target ("unit", "bot_token", "chat_id") from "เลือกทั้งหมด".
  using OnSaved = std::function<void(config::Json target)>;

  // Modal over `master`; shows itself at once. Changes `cfg` (which must outlive the dialog) and
  // saves it after every add, update and delete.
  TelegramSettingsDialog(tk::Interp& interp, const std::string& master, config::Document& cfg,
                         OnSaved on_saved = {}, const WindowIconFn& set_window_icon = {});
  ~TelegramSettingsDialog() override;

  // Refills the units list from "telegram_list"; bot tokens are never shown.
  void _refresh_list();
  // The three fields take the selected entry's values.
  void _on_select_row();
  // "➕ เพิ่ม/อัปเดตหน่วยงาน": updates the entry of that exact name or appends one, and makes the
  // three values the default delivery target.
  void _add_or_update_unit();
  // "🗑️ ลบหน่วยงาน": removes the selected entry after a question.
  void _delete_selected();
  // "เลือกทั้งหมด": the three fields become the default delivery target, the proxy fields the
  // setting "telegram_proxy" and the alert section "alert_target" (absent for no alerts), saved;
  // then on_saved and the dialog closes. A proxy that is not a valid setting, or an alert target
  // that could not be sent to (no unit chosen, no own token or chat id), is refused with an error
  // box, and nothing changes.
  void _save_all();

  const std::string& ent_unit() const { return ent_unit_; }
  const std::string& ent_bot() const { return ent_bot_; }
  const std::string& ent_chat() const { return ent_chat_; }
  // The proxy setting: the address ("http://user@host:port", "direct" or empty) and, masked,
  // its password.
  const std::string& ent_proxy() const { return ent_proxy_; }
  const std::string& ent_proxy_password() const { return ent_proxy_password_; }
  const std::string& tv() const { return tv_; }
  // The alert section: the choice ("none", "unit" or "own") in a Tcl variable, one radio button
  // for each, the unit drop-down and the own token (masked) and chat id.
  const std::string& alert_choice_var() const { return alert_choice_var_; }
  const std::string& rb_alert_none() const { return rb_alert_none_; }
  const std::string& rb_alert_unit() const { return rb_alert_unit_; }
  const std::string& rb_alert_own() const { return rb_alert_own_; }
  const std::string& cmb_alert_unit() const { return cmb_alert_unit_; }
  const std::string& ent_alert_bot() const { return ent_alert_bot_; }
  const std::string& ent_alert_chat() const { return ent_alert_chat_; }
  const std::string& btn_add() const { return btn_add_; }
  const std::string& btn_delete() const { return btn_delete_; }
  const std::string& btn_save_all() const { return btn_save_all_; }

 private:
  struct FieldTexts {
    std::string unit, bot_token, chat_id;
  };
  FieldTexts field_texts();
  // The position named by the topmost selected row, when it lies inside "telegram_list".
  std::optional<std::size_t> selected_position();
  void set_entry(const std::string& entry, const std::string& text);
  // Saves the document after an add, update or delete; a refusal is shown, since the change
  // would otherwise live on in memory only.
  void save_change();

  config::Document& cfg_;
  OnSaved on_saved_;
  // The proxy fields joined into the setting; false (after the error box) when they are not one.
  bool store_proxy_setting();

  void build_alert_section(const std::string& before);
  // Only the controls of the chosen kind of target take input.
  void _on_alert_choice();
  // The unit drop-down lists the units as the list shows them.
  void refresh_alert_units();
  // The "alert_target" the section asks for: null for no alerts; nullopt (after the error box)
  // when it could not be sent to.
  std::optional<config::Json> alert_setting();

  std::string ent_unit_, ent_bot_, ent_chat_;
  std::string ent_proxy_, ent_proxy_password_;
  std::string tv_;
  std::string btn_add_, btn_delete_, btn_save_all_;
  std::string alert_choice_var_;
  std::string rb_alert_none_, rb_alert_unit_, rb_alert_own_;
  std::string cmb_alert_unit_, ent_alert_bot_, ent_alert_chat_;
};

}  // namespace varnock::ui
