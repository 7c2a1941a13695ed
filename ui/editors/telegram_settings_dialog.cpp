#include "ui/editors/telegram_settings_dialog.h"

#include <charconv>
#include <set>
#include <vector>

#include "config/config_file.h"
#include "config/failure_settings.h"
#include "connectors/proxy_setting.h"
#include "ui/editors/editor_texts.h"
#include "ui/main_window/record_text.h"
#include "ui/tk/message_box.h"
#include "ui/widgets/labeled_entry.h"
#include "ui/widgets/screen_length.h"
#include "ui/widgets/widget_path.h"
#include "util/text.h"

namespace varnock::ui {
namespace {

using config::Json;

constexpr int WIDTH = 480;
// 460 for the three target fields, the buttons and six rows of units, 74 for the two proxy
// fields and 118 for the alert section, so the list keeps its six rows.
constexpr int HEIGHT = 652;

constexpr const char* ALERT_NONE = "none";
constexpr const char* ALERT_UNIT = "unit";
constexpr const char* ALERT_OWN = "own";

// Which kind of target a stored "alert_target" is: its own token or chat id make it "own".
std::string alert_choice_of(const Json* alert) {
  if (alert == nullptr) return ALERT_NONE;
  if (!member_text(*alert, "bot_token").empty() || !member_text(*alert, "chat_id").empty())
    return ALERT_OWN;
  return member_text(*alert, "unit").empty() ? ALERT_NONE : ALERT_UNIT;
}

// "telegram_list" for changing, made an array when it is absent (or not one).
Json& entries_for_change(config::Document& cfg) {
  Json& list = cfg.root()["telegram_list"];
  if (!list.is_array()) list = Json::array();
  return list;
}

// "telegram_list" when it is an array.
const Json* stored_entries(const config::Document& cfg) {
  const auto list = cfg.root().find("telegram_list");
  return list != cfg.root().end() && list->is_array() ? &*list : nullptr;
}

Json target_object(const std::string& unit, const std::string& bot_token,
                   const std::string& chat_id) {
  Json target = Json::object();
  target["unit"] = unit;
  target["bot_token"] = bot_token;
  target["chat_id"] = chat_id;
  return target;
}

}  // namespace

TelegramSettingsDialog::TelegramSettingsDialog(tk::Interp& interp, const std::string& master,
                                               config::Document& cfg, OnSaved on_saved,
                                               const WindowIconFn& set_window_icon)
    : Toplevel(interp, child_path(interp, master, "telegram")),
      cfg_(cfg),
      on_saved_(std::move(on_saved)) {
  const std::string& w = path();
  if (set_window_icon) set_window_icon(w);
  interp.call("wm", "title", w, TELEGRAM_TITLE);
  interp.call("wm", "resizable", w, false, false);
  const ScreenLength px(interp);
  interp.call(w, "configure", "-padx", px(10), "-pady", px(10));

  const auto telegram = cfg_.root().find("telegram");
  const Json& target = telegram != cfg_.root().end() ? *telegram : Json::object();
  ent_unit_ = _labeled_entry(interp, w, "หน่วยงาน", member_text(target, "unit"));
  ent_bot_ = _labeled_entry(interp, w, "bot_token", member_text(target, "bot_token"), "*");
  ent_chat_ = _labeled_entry(interp, w, "chat_id", member_text(target, "chat_id"));
  // The password has a masked field of its own, so the address can be read without showing it.
  const connectors::ProxyFields proxy = connectors::split_proxy_setting(
      member_text(cfg_.root(), std::string(connectors::PROXY_SETTING_NAME)));
  ent_proxy_ = _labeled_entry(interp, w, PROXY_LABEL, proxy.address);
  ent_proxy_password_ = _labeled_entry(interp, w, PROXY_PASSWORD_LABEL, proxy.password, "*");
  if (proxy.not_valid) {
    // Shown once the dialog opens, so the operator knows why the address looks changed.
    interp.call("ttk::label", w + ".proxy_note", "-text", STORED_PROXY_NOT_VALID_TEXT,
                "-wraplength", px(360), "-foreground", "#b00020");
    interp.call("pack", w + ".proxy_note", "-fill", "x", "-padx", px(6));
  }

  const std::string buttons = w + ".buttons";
  interp.call("ttk::frame", buttons);
  interp.call("pack", buttons, "-fill", "x", "-padx", px(6), "-pady", px.pair(0, 8));
  btn_add_ = buttons + ".add";
  interp.call("ttk::button", btn_add_, "-text", ADD_OR_UPDATE_UNIT_LABEL, "-command",
              command([this] { _add_or_update_unit(); }));
  interp.call("pack", btn_add_, "-side", "left");
  btn_delete_ = buttons + ".delete";
  interp.call("ttk::button", btn_delete_, "-text", DELETE_UNIT_LABEL, "-command",
              command([this] { _delete_selected(); }));
  interp.call("pack", btn_delete_, "-side", "left", "-padx", px(6));
  btn_save_all_ = buttons + ".store";
  interp.call("ttk::button", btn_save_all_, "-text", STORE_TARGET_LABEL, "-command",
              command([this] { _save_all(); }));
  interp.call("pack", btn_save_all_, "-side", "right");

  const std::string frame = w + ".units";
  interp.call("ttk::labelframe", frame, "-text", UNITS_FRAME_TITLE);
  interp.call("pack", frame, "-fill", "both", "-expand", true, "-padx", px(6), "-pady", px(6));
  tv_ = frame + ".list";
  // Two columns only: the bot token has no column, so it can never be shown.
  interp.call("ttk::treeview", tv_, "-show", "headings", "-height", 6, "-columns",
              tk::make_list("unit", "chat_id"));
  interp.call(tv_, "heading", "unit", "-text", "หน่วยงาน");
  interp.call(tv_, "column", "unit", "-width", px(160), "-anchor", "w");
  interp.call(tv_, "heading", "chat_id", "-text", "chat_id");
  interp.call(tv_, "column", "chat_id", "-width", px(180), "-anchor", "w");
  interp.call("pack", tv_, "-fill", "both", "-expand", true, "-padx", px(6), "-pady", px(6));
  bind(tv_, "<<TreeviewSelect>>", [this] { _on_select_row(); });

  // Packed from the bottom before the list, so a short screen takes its room from the list.
  build_alert_section(frame);

  _refresh_list();

  _place(WIDTH, HEIGHT);
  interp.call("wm", "transient", w, master);
  interp.call("grab", "set", w);
}

TelegramSettingsDialog::~TelegramSettingsDialog() {
  // The radio buttons go first, so no widget is left tied to a variable that is gone.
  try {
    destroy();
  } catch (...) {  // Tk has ended
  }
  try {
    interp().unset_var(alert_choice_var_);
  } catch (...) {
  }
}

void TelegramSettingsDialog::build_alert_section(const std::string& before) {
  tk::Interp& in = interp();
  const ScreenLength px(in);
  const Json* alert = config::alert_target_setting(cfg_.root());
  const std::string choice = alert_choice_of(alert);
  alert_choice_var_ = in.unique_name("alert_choice");
  in.set_var(alert_choice_var_, choice);

  const std::string section = path() + ".alert";
  in.call("ttk::labelframe", section, "-text", ALERT_FRAME_TITLE);
  in.call("pack", section, "-side", "bottom", "-fill", "x", "-padx", px(6), "-pady", px.pair(0, 6),
          "-before", before);
  auto radio = [&](const std::string& row, const char* name, std::string_view text,
                   const char* value) {
    const std::string button = row + "." + name;
    in.call("ttk::radiobutton", button, "-text", text, "-variable", alert_choice_var_, "-value",
            value, "-command", command([this] { _on_alert_choice(); }));
    return button;
  };

  const std::string unit_row = section + ".units";
  in.call("ttk::frame", unit_row);
  in.call("pack", unit_row, "-fill", "x", "-padx", px(6), "-pady", px(4));
  rb_alert_none_ = radio(unit_row, "none", ALERT_NONE_LABEL, ALERT_NONE);
  rb_alert_unit_ = radio(unit_row, "unit", ALERT_UNIT_LABEL, ALERT_UNIT);
  for (const std::string& button : {rb_alert_none_, rb_alert_unit_})
    in.call("pack", button, "-side", "left", "-padx", px.pair(0, 6));
  cmb_alert_unit_ = unit_row + ".unit_name";
  // Narrow requests that grow to fill the row: at 150% scaling a wider one pushes what follows
  // off the row.
  in.call("ttk::combobox", cmb_alert_unit_, "-state", "readonly", "-width", 8);
  in.call("pack", cmb_alert_unit_, "-side", "left", "-fill", "x", "-expand", true);
  // A unit no longer listed still shows, so the operator sees what is stored.
  if (choice == ALERT_UNIT) in.call(cmb_alert_unit_, "set", member_text(*alert, "unit"));

  // The token and the chat id one above the other: side by side, the chat id had no room left
  // at 175% scaling.
  const std::string own_rows = section + ".own";
  in.call("ttk::frame", own_rows);
  in.call("pack", own_rows, "-fill", "x", "-padx", px(6), "-pady", px.pair(0, 6));
  in.call("grid", "columnconfigure", own_rows, 2, "-weight", 1);
  rb_alert_own_ = radio(own_rows, "own", ALERT_OWN_LABEL, ALERT_OWN);
  in.call("grid", rb_alert_own_, "-row", 0, "-column", 0, "-sticky", "w", "-padx", px.pair(0, 6));
  int row = 0;
  auto field = [&](const char* name, const char* label, std::optional<std::string_view> mask) {
    const std::string label_path = own_rows + "." + name + "_label";
    in.call("ttk::label", label_path, "-text", label);
    in.call("grid", label_path, "-row", row, "-column", 1, "-sticky", "w", "-padx", px.pair(0, 4));
    const std::string entry = own_rows + "." + name;
    if (mask) {
      in.call("ttk::entry", entry, "-width", 4, "-show", *mask);
    } else {
      in.call("ttk::entry", entry, "-width", 4);
    }
    in.call("grid", entry, "-row", row, "-column", 2, "-sticky", "ew", "-pady",
            px.pair(row == 0 ? 0 : 4, 0));
    if (choice == ALERT_OWN) in.call(entry, "insert", 0, member_text(*alert, name));
    ++row;
    return entry;
  };
  ent_alert_bot_ = field("bot_token", "bot_token", "*");
  ent_alert_chat_ = field("chat_id", "chat_id", std::nullopt);
  _on_alert_choice();
}

void TelegramSettingsDialog::_on_alert_choice() {
  tk::Interp& in = interp();
  const std::string choice = in.get_var(alert_choice_var_);
  in.call(cmb_alert_unit_, "configure", "-state", choice == ALERT_UNIT ? "readonly" : "disabled");
  for (const std::string& entry : {ent_alert_bot_, ent_alert_chat_})
    in.call(entry, "configure", "-state", choice == ALERT_OWN ? "normal" : "disabled");
}

void TelegramSettingsDialog::refresh_alert_units() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  if (const Json* entries = stored_entries(cfg_)) {
    for (const Json& entry : *entries) {
      std::string name = member_text(entry, "unit");
      // An empty name cannot be chosen: the alert target's empty unit names no entry.
      if (!name.empty() && seen.insert(name).second) names.push_back(std::move(name));
    }
  }
  interp().call(cmb_alert_unit_, "configure", "-values", names);
}

std::optional<Json> TelegramSettingsDialog::alert_setting() {
  tk::Interp& in = interp();
  const std::string choice = in.get_var(alert_choice_var_);
  if (choice == ALERT_UNIT) {
    const std::string unit = in.call(cmb_alert_unit_, "get");
    if (unit.empty()) {
      tk::show_error(in, TELEGRAM_TITLE, ALERT_NO_UNIT_TEXT, path());
      return std::nullopt;
    }
    return target_object(unit, "", "");
  }
  if (choice == ALERT_OWN) {
    const std::string token = util::trim(in.call(ent_alert_bot_, "get"));
    const std::string chat_id = util::trim(in.call(ent_alert_chat_, "get"));
    if (token.empty() || chat_id.empty()) {
      tk::show_error(in, TELEGRAM_TITLE, ALERT_NO_OWN_TARGET_TEXT, path());
      return std::nullopt;
    }
    return target_object("", token, chat_id);
  }
  return Json();
}

void TelegramSettingsDialog::_refresh_list() {
  tk::Interp& in = interp();
  in.call(tv_, "delete", in.call_obj(tv_, "children", ""));
  refresh_alert_units();
  const Json* entries = stored_entries(cfg_);
  if (entries == nullptr) return;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const Json& entry = (*entries)[i];
    in.call(tv_, "insert", "", "end", "-id", std::to_string(i), "-values",
            tk::make_list(member_text(entry, "unit"), member_text(entry, "chat_id")));
  }
}

std::optional<std::size_t> TelegramSettingsDialog::selected_position() {
  const std::vector<std::string> selection = interp().call_list(tv_, "selection");
  if (selection.empty()) return std::nullopt;
  // Tk lists the selection in the list's order: the first is the topmost.
  const std::string& id = selection.front();
  std::size_t position = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), position);
  if (error != std::errc() || end != id.data() + id.size()) return std::nullopt;
  const Json* entries = stored_entries(cfg_);
  if (entries == nullptr || position >= entries->size()) return std::nullopt;
  return position;
}

void TelegramSettingsDialog::set_entry(const std::string& entry, const std::string& text) {
  interp().call(entry, "delete", 0, "end");
  interp().call(entry, "insert", 0, text);
}

TelegramSettingsDialog::FieldTexts TelegramSettingsDialog::field_texts() {
  tk::Interp& in = interp();
  return {util::trim(in.call(ent_unit_, "get")), util::trim(in.call(ent_bot_, "get")),
          util::trim(in.call(ent_chat_, "get"))};
}

void TelegramSettingsDialog::_on_select_row() {
  const std::optional<std::size_t> position = selected_position();
  if (!position) return;
  const Json& entry = (*stored_entries(cfg_))[*position];
  set_entry(ent_unit_, member_text(entry, "unit"));
  set_entry(ent_bot_, member_text(entry, "bot_token"));
  set_entry(ent_chat_, member_text(entry, "chat_id"));
}

void TelegramSettingsDialog::save_change() {
  const config::SaveResult saved = config::save_config(cfg_);
  if (!saved.ok && !saved.message.empty())
    tk::show_warning(interp(), SAVE_WARNING_TITLE, saved.message, path());
}

void TelegramSettingsDialog::_add_or_update_unit() {
  const FieldTexts typed = field_texts();
  if (typed.unit.empty()) {
    tk::show_error(interp(), TELEGRAM_TITLE, NO_UNIT_NAME_TEXT, path());
    return;
  }
  Json& entries = entries_for_change(cfg_);
  Json* found = nullptr;
  for (Json& entry : entries) {
    // Stored names are compared as stored: " ward " never matches the trimmed "ward".
    if (entry.is_object() && entry.contains("unit") && entry["unit"] == typed.unit) {
      found = &entry;
      break;
    }
  }
  if (found != nullptr) {
    (*found)["bot_token"] = typed.bot_token;
    (*found)["chat_id"] = typed.chat_id;
  } else {
    entries.push_back(target_object(typed.unit, typed.bot_token, typed.chat_id));
  }
  cfg_.root()["telegram"] = target_object(typed.unit, typed.bot_token, typed.chat_id);
  save_change();
  if (exists()) _refresh_list();
}

void TelegramSettingsDialog::_delete_selected() {
  const std::optional<std::size_t> position = selected_position();
  if (!position) return;
  if (!tk::ask_yes_no(interp(), CONFIRM_UNIT_TITLE, CONFIRM_DELETE_UNIT_TEXT, path())) return;
  if (!exists()) return;  // the application ended while the question was up
  Json& entries = entries_for_change(cfg_);
  if (*position >= entries.size()) return;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*position));
  save_change();
  if (exists()) _refresh_list();
}

bool TelegramSettingsDialog::store_proxy_setting() {
  const std::optional<std::string> setting = connectors::join_proxy_setting(
      interp().call(ent_proxy_, "get"), interp().call(ent_proxy_password_, "get"));
  if (!setting) {
    tk::show_error(interp(), TELEGRAM_TITLE, BAD_PROXY_TEXT, path());
    return false;
  }
  const std::string name(connectors::PROXY_SETTING_NAME);
  // Left out of a document that never had it: absent and empty both mean automatic.
  if (!setting->empty() || cfg_.root().contains(name)) cfg_.root()[name] = *setting;
  return true;
}

void TelegramSettingsDialog::_save_all() {
  // Both checked before anything changes: a refusal leaves the document as it was.
  std::optional<Json> alert = alert_setting();
  if (!alert || !exists()) return;
  if (!store_proxy_setting()) return;
  if (alert->is_null()) {
    cfg_.root().erase(config::ALERT_TARGET);
  } else {
    cfg_.root()[config::ALERT_TARGET] = std::move(*alert);
  }
  const FieldTexts typed = field_texts();
  Json target = target_object(typed.unit, typed.bot_token, typed.chat_id);
  cfg_.root()["telegram"] = target;
  const config::SaveResult saved = config::save_config(cfg_);
  if (!saved.ok && !saved.message.empty()) {
    tk::show_warning(interp(), SAVE_WARNING_TITLE, saved.message, path());
    if (!exists()) return;  // the application ended while the warning was up
  }
  if (on_saved_) on_saved_(std::move(target));
  destroy();
}

}  // namespace varnock::ui
