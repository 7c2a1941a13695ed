#include "ui/editors/job_editor.h"

#include <algorithm>

#include "jobs/job_run_target.h"
#include "jobs/job_run_values.h"
#include "jobs/run_chart/run_chart.h"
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

constexpr int MIN_WIDTH = 640;
constexpr int MIN_HEIGHT = 560;
// Lines each text area keeps however short the screen: enough to read a statement's context.
constexpr int LEAST_TEXT_LINES = 3;

// The target fields' keys, in the order of JobEditor::target_fields().
constexpr std::array<const char*, 2> TARGET_KEYS = {"bot_token", "chat_id"};

// The "กราฟ" box's choices and the kind each stands for, in the order shown.
struct ChartChoice {
  std::string_view text;
  chart::ChartKind kind;
};
constexpr ChartChoice CHART_CHOICES[] = {
    {"ไม่มี", chart::ChartKind::none},
    {"แท่ง", chart::ChartKind::bar},
    {"เส้น", chart::ChartKind::line},
};

std::string_view chart_choice_text(chart::ChartKind kind) {
  for (const ChartChoice& choice : CHART_CHOICES) {
    if (choice.kind == kind) return choice.text;
  }
  return CHART_CHOICES[0].text;
}

chart::ChartKind chart_choice_kind(std::string_view text) {
  for (const ChartChoice& choice : CHART_CHOICES) {
    if (choice.text == text) return choice.kind;
  }
  return chart::ChartKind::none;
}

bool contains(const std::vector<std::string>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The unit box's choices: every unit entry's non-empty text "unit", in list order.
std::vector<std::string> unit_choices(const Json& root) {
  std::vector<std::string> choices;
  const auto list = root.find("telegram_list");
  if (list == root.end() || !list->is_array()) return choices;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    const auto unit = entry.find("unit");
    if (unit != entry.end() && unit->is_string() && !unit->get_ref<const std::string&>().empty())
      choices.push_back(unit->get<std::string>());
  }
  return choices;
}

// The record's times that are not preset times, in their order, joined with "," and no blanks.
std::string extra_times_text(const std::vector<std::string>& times) {
  std::string text;
  for (const std::string& token : times) {
    if (std::find(jobs::PRESET_TIMES.begin(), jobs::PRESET_TIMES.end(), token) !=
        jobs::PRESET_TIMES.end())
      continue;
    if (!text.empty()) text += ',';
    text += token;
  }
  return text;
}

std::vector<std::string> record_times(const Json& record) {
  std::vector<std::string> tokens;
  for (const Json& token : record.at("times")) tokens.push_back(token.get<std::string>());
  return tokens;
}

// The checks of "บันทึก", in their order: the first that refuses the record is shown alone.
struct SaveCheck {
  bool (*refuses)(const Json& record);
  std::string_view message;
};
constexpr SaveCheck SAVE_CHECKS[] = {
    {[](const Json& record) { return record.at("times").empty(); }, NO_TIMES_TEXT},
    {[](const Json& record) { return !jobs::_validate_times(record_times(record)); },
     BAD_TIMES_TEXT},
    {[](const Json& record) { return record.at("sql").get_ref<const std::string&>().empty(); },
     NO_SQL_SCRIPT_TEXT},
};

}  // namespace

JobEditor::JobEditor(tk::Interp& interp, const std::string& master, std::optional<Json> job,
                     OnSave on_save, std::string_view default_unit, const config::Document* cfg)
    : Toplevel(interp, child_path(interp, master, "jobeditor")),
      on_save_(std::move(on_save)),
      cfg_(cfg != nullptr ? *cfg : empty_cfg_) {
  const bool editing = job && job->is_object() && !job->empty();
  shown_ = job && job->is_object() ? std::move(*job) : Json::object();
  const Json& record = shown_;
  // A record naming no unit is shown with the default unit (in this copy only).
  const std::string record_unit =
      record.contains("unit") ? member_text(record, "unit") : std::string(default_unit);

  const std::string& w = path();
  interp.call("wm", "title", w, editing ? JOB_EDITOR_EDIT_TITLE : JOB_EDITOR_ADD_TITLE);
  interp.call("wm", "resizable", w, true, true);
  const ScreenLength px(interp);
  interp.call(w, "configure", "-padx", px(10), "-pady", px(10));

  name_ = _labeled_entry(interp, w, "Run Job", member_text(record, "name"));

  // Each section's name stands at the left of its row, as the entries' names do: a row of its
  // own above each took the height the text areas need at 125 % scaling on a laptop.
  const std::vector<std::string> days = jobs::record_text_list(record, "days");
  const std::string days_row = row(w + ".days", 4, 4);
  section_label(days_row + ".label", "วัน");
  for (std::size_t i = 0; i < WEEKDAYS.size(); ++i) {
    day_vars_[i] = new_var(contains(days, WEEKDAYS[i]));
    day_boxes_[i] = check_box(days_row + ".day" + std::to_string(i), WEEKDAYS[i], day_vars_[i],
                              &JobEditor::_sync_everyday_from_days);
    interp.call("pack", day_boxes_[i], "-side", "left", "-padx", px(4));
  }
  everyday_var_ = new_var(days.empty());
  everyday_box_ = check_box(days_row + ".everyday", jobs::EVERY_DAY_TEXT, everyday_var_,
                            &JobEditor::_toggle_everyday);
  interp.call("pack", everyday_box_, "-side", "left", "-padx", px(8));

  const std::vector<std::string> times = jobs::record_text_list(record, "times");
  const std::string times_row = row(w + ".times", 4, 4);
  section_label(times_row + ".label", "เวลา");
  for (std::size_t i = 0; i < PRESET_TIMES.size(); ++i) {
    time_vars_[i] = new_var(contains(times, PRESET_TIMES[i]));
    time_boxes_[i] =
        check_box(times_row + ".time" + std::to_string(i), PRESET_TIMES[i], time_vars_[i], nullptr);
    interp.call("pack", time_boxes_[i], "-side", "left", "-padx", px(6));
  }

  // The other times follow the preset ones on their row, the entry taking what is left.
  interp.call("ttk::label", times_row + ".extra_label", "-text", "หรือระบุเพิ่ม (17:45,22:16)");
  interp.call("pack", times_row + ".extra_label", "-side", "left", "-padx", px.pair(6, 0));
  times_extra_ = times_row + ".extra";
  interp.call("ttk::entry", times_extra_, "-width", 30);
  interp.call("pack", times_extra_, "-side", "left", "-fill", "x", "-expand", true, "-padx", px(6));
  set_entry(times_extra_, extra_times_text(times));

  const std::vector<std::string> choices = unit_choices(cfg_.root());
  const std::string unit_row = row(w + ".unit_row", 4, 4);
  section_label(unit_row + ".label", "หน่วยงาน");
  cmb_unit_ = unit_row + ".unit";
  interp.call("ttk::combobox", cmb_unit_, "-state", "readonly", "-values", choices);
  interp.call("pack", cmb_unit_, "-side", "left", "-fill", "x", "-expand", true);
  const std::string preselected = contains(choices, record_unit)    ? record_unit
                                  : contains(choices, default_unit) ? std::string(default_unit)
                                                                    : std::string();
  interp.call(cmb_unit_, "set", preselected);
  bind(cmb_unit_, "<<ComboboxSelected>>", [this] {
    // A unit the operator chose gives the fields values of their own to save.
    inherited_ = {};
    _on_unit_selected();
  });

  bot_token_ = _labeled_entry(interp, w, "bot_token", member_text(record, "bot_token"), "*");
  // The chat id beside the token, on its row: both are short, and the height went to the text
  // areas.
  const std::string target_row = interp.call("winfo", "parent", bot_token_);
  interp.call("ttk::label", target_row + ".chat_label", "-text", "chat_id");
  interp.call("pack", target_row + ".chat_label", "-side", "left", "-padx", px.pair(12, 6));
  chat_id_ = target_row + ".chat_id";
  interp.call("ttk::entry", chat_id_, "-width", 16);
  interp.call("pack", chat_id_, "-side", "left", "-fill", "x");
  interp.call(chat_id_, "insert", 0, member_text(record, "chat_id"));

  const std::string enabled_row = row(w + ".enabled", 4, 4);
  interp.call("ttk::label", enabled_row + ".label", "-text", "เปิดใช้งาน", "-width", 14);
  interp.call("pack", enabled_row + ".label", "-side", "left");
  enabled_var_ = new_var(jobs::flag_is_on(record, "enabled"));
  enabled_box_ = check_box(enabled_row + ".box", "", enabled_var_, nullptr);
  interp.call("pack", enabled_box_, "-side", "left");

  // The two text areas share a grid, so a dialog shorter than they ask for takes lines from both
  // alike; packed one under the other, the second would vanish first.
  const std::string texts = w + ".texts";
  interp.call("ttk::frame", texts);
  interp.call("pack", texts, "-fill", "both", "-expand", true);
  interp.call("grid", "columnconfigure", texts, 0, "-weight", 1);
  txt_msg_ = text_area(texts, texts + ".msg", 0, "ข้อความ (Template)", 5, "word",
                       member_text(record, "message"));
  // Under the template: the whole result as an Excel file beside the message, and the chart.
  const std::string attachments = texts + ".attachments";
  interp.call("ttk::frame", attachments);
  interp.call("grid", attachments, "-row", 2, "-column", 0, "-sticky", "w", "-padx", px(6), "-pady",
              px.pair(0, 6));
  attach_xlsx_var_ = new_var(jobs::member_is_set(record, jobs::ATTACH_XLSX_KEY));
  attach_xlsx_box_ =
      check_box(attachments + ".attach_xlsx", ATTACH_XLSX_LABEL, attach_xlsx_var_, nullptr);
  interp.call("pack", attach_xlsx_box_, "-side", "left");
  interp.call("ttk::label", attachments + ".chart_label", "-text", CHART_LABEL);
  interp.call("pack", attachments + ".chart_label", "-side", "left", "-padx", px.pair(18, 6));
  std::vector<std::string> chart_texts;
  for (const ChartChoice& choice : CHART_CHOICES) chart_texts.emplace_back(choice.text);
  cmb_chart_ = attachments + ".chart";
  interp.call("ttk::combobox", cmb_chart_, "-state", "readonly", "-width", 6, "-values",
              chart_texts);
  interp.call("pack", cmb_chart_, "-side", "left");
  shown_chart_ = std::string(chart_choice_text(jobs::chart_kind_of(record)));
  interp.call(cmb_chart_, "set", shown_chart_);
  txt_sql_ =
      text_area(texts, texts + ".sql", 3, "SQL Script", 8, "none", member_text(record, "sql"));

  // The closing row is packed first, from the bottom: when the screen is too small for the whole
  // dialog, the text areas give up their lines and the buttons stay where they can be pressed.
  // It is made last all the same, so the keyboard reaches it after the fields.
  const std::string buttons = w + ".buttons";
  interp.call("ttk::frame", buttons);
  interp.call("pack", buttons, "-side", "bottom", "-fill", "x", "-padx", 0, "-pady", px(8),
              "-before", interp.call_list("pack", "slaves", w).front());
  btn_save_ = buttons + ".save";
  interp.call("ttk::button", btn_save_, "-text", "บันทึก", "-command", command([this] { _save(); }));
  interp.call("pack", btn_save_, "-side", "left", "-padx", px(6));
  btn_cancel_ = buttons + ".cancel";
  interp.call("ttk::button", btn_cancel_, "-text", "ยกเลิก", "-command",
              command([this] { destroy(); }));
  interp.call("pack", btn_cancel_, "-side", "left");

  _place(MIN_WIDTH, MIN_HEIGHT);

  interp.call("wm", "transient", w, master);
  interp.call("grab", "set", w);

  // The target fields show the record's own token and chat id; only where the record has none do
  // they show the chosen unit's (or the default target's). Showing the unit's over the record's own
  // would send the job's next report to another chat after a save that changed nothing.
  _on_unit_selected();
  for (std::size_t i = 0; i < TARGET_KEYS.size(); ++i) {
    const std::string own = member_text(record, TARGET_KEYS[i]);
    if (!own.empty()) {
      set_entry(*target_fields()[i], own);
    } else if (editing) {
      // Shown only because the record has none: unless the operator changes it, the record keeps
      // having none, so a later change of the unit or the default still reaches the job.
      inherited_[i] = interp.call(*target_fields()[i], "get");
    }
  }
}

JobEditor::~JobEditor() {
  // The check boxes go first, so no widget is left tied to a variable that is gone.
  try {
    destroy();
  } catch (...) {  // Tk has ended
  }
  for (const std::string& var : vars_) {
    try {
      interp().unset_var(var);
    } catch (...) {
    }
  }
}

std::string JobEditor::new_var(bool value) {
  std::string var = interp().unique_name("jobeditor_var");
  interp().set_bool(var, value);
  vars_.push_back(var);
  return var;
}

std::string JobEditor::check_box(const std::string& path, std::string_view text,
                                 const std::string& var, void (JobEditor::*handler)()) {
  if (handler != nullptr) {
    interp().call("ttk::checkbutton", path, "-text", text, "-variable", var, "-command",
                  command([this, handler] { (this->*handler)(); }));
  } else {
    interp().call("ttk::checkbutton", path, "-text", text, "-variable", var);
  }
  return path;
}

void JobEditor::section_label(const std::string& path, std::string_view text) {
  // As wide as the entries' names (_labeled_entry), so the rows' contents line up.
  interp().call("ttk::label", path, "-text", text, "-width", 14);
  interp().call("pack", path, "-side", "left");
}

std::string JobEditor::row(const std::string& path, int pady_above, int pady_below) {
  interp().call("ttk::frame", path);
  const ScreenLength px(interp());
  interp().call("pack", path, "-fill", "x", "-padx", px(6), "-pady",
                px.pair(pady_above, pady_below));
  return path;
}

std::string JobEditor::text_area(const std::string& grid, const std::string& stem, int label_row,
                                 std::string_view title, int lines, std::string_view wrap,
                                 std::string_view content) {
  const ScreenLength px(interp());
  interp().call("ttk::label", stem + "_label", "-text", title);
  interp().call("grid", stem + "_label", "-row", label_row, "-column", 0, "-sticky", "w", "-padx",
                px(6), "-pady", 0);
  // Measured at its least height first: the row never gives up those lines.
  interp().call("text", stem, "-height", LEAST_TEXT_LINES, "-wrap", wrap);
  const int least = std::stoi(interp().call("winfo", "reqheight", stem)) + px(6);
  interp().call(stem, "configure", "-height", lines);
  interp().call("grid", stem, "-row", label_row + 1, "-column", 0, "-sticky", "nsew", "-padx",
                px(6), "-pady", px.pair(0, 6));
  // Weights in proportion to the lines asked for: on a short screen each area gives up room in
  // step with its size, down to its least lines.
  interp().call("grid", "rowconfigure", grid, label_row + 1, "-weight", lines, "-minsize", least);
  interp().call(stem, "insert", "end", content);
  return stem;
}

void JobEditor::set_entry(const std::string& entry, std::string_view text) {
  interp().call(entry, "delete", 0, "end");
  interp().call(entry, "insert", 0, text);
}

void JobEditor::_toggle_everyday() {
  const bool every_day = interp().get_bool(everyday_var_);
  for (const std::string& var : day_vars_) interp().set_bool(var, every_day);
}

void JobEditor::_sync_everyday_from_days() {
  bool all = true;
  for (const std::string& var : day_vars_) all = all && interp().get_bool(var);
  interp().set_bool(everyday_var_, all);
}

void JobEditor::_on_unit_selected() {
  const std::string unit = util::trim(interp().call(cmb_unit_, "get"));
  const Json no_entry = Json::object();
  const Json* found = jobs::find_unit_cfg(cfg_.root(), unit);
  const Json& entry = found != nullptr ? *found : no_entry;
  const auto telegram = cfg_.root().find("telegram");
  const Json& target = telegram != cfg_.root().end() ? *telegram : no_entry;
  // Each field falls back on its own: a unit may give the token while the chat id comes from
  // the default target.
  for (std::size_t i = 0; i < TARGET_KEYS.size(); ++i) {
    std::string value = member_text(entry, TARGET_KEYS[i]);
    if (value.empty()) value = member_text(target, TARGET_KEYS[i]);
    set_entry(*target_fields()[i], value);
  }
}

jobs::JobEditorFields JobEditor::read_fields() {
  tk::Interp& in = interp();
  jobs::JobEditorFields fields;
  fields.name = in.call(name_, "get");
  for (std::size_t i = 0; i < day_vars_.size(); ++i)
    fields.ticked_days[i] = in.get_bool(day_vars_[i]);
  fields.every_day = in.get_bool(everyday_var_);
  for (std::size_t i = 0; i < time_vars_.size(); ++i)
    fields.ticked_times[i] = in.get_bool(time_vars_[i]);
  fields.extra_times = in.call(times_extra_, "get");
  fields.bot_token = in.call(bot_token_, "get");
  fields.chat_id = in.call(chat_id_, "get");
  fields.unit = in.call(cmb_unit_, "get");
  fields.enabled = in.get_bool(enabled_var_);
  fields.message = in.call(txt_msg_, "get", "1.0", "end");
  fields.sql = in.call(txt_sql_, "get", "1.0", "end");
  fields.attach_xlsx = in.get_bool(attach_xlsx_var_);
  fields.chart = std::string(chart::chart_kind_key(chart_choice_kind(in.call(cmb_chart_, "get"))));
  return fields;
}

void JobEditor::_save() {
  Json record = jobs::build_job_record(read_fields());
  for (std::size_t i = 0; i < TARGET_KEYS.size(); ++i) {
    const char* key = TARGET_KEYS[i];
    if (inherited_[i] && util::trim(*inherited_[i]) == record[key].get_ref<const std::string&>()) {
      record[key] = member_text(shown_, key);
    }
  }
  // A chart box left as it was shown keeps the stored value as it is ("none", or a kind a newer
  // version wrote), in its place after the fields.
  const auto stored_chart = shown_.find(jobs::CHART_KEY);
  if (interp().call(cmb_chart_, "get") == shown_chart_ && stored_chart != shown_.end()) {
    record[std::string(jobs::CHART_KEY)] = *stored_chart;
  }
  // Keys the editor does not show ("skip_when_empty", or what a newer version or a person wrote)
  // stay, after the fields it builds. "attach_xlsx" and "chart" are the editor's own: a box
  // cleared leaves them out, and the stored value must not bring them back.
  for (const auto& [key, value] : shown_.items()) {
    if (!record.contains(key) && key != jobs::ATTACH_XLSX_KEY && key != jobs::CHART_KEY) {
      record[key] = value;
    }
  }
  for (const SaveCheck& check : SAVE_CHECKS) {
    if (check.refuses(record)) {
      tk::show_error(interp(), SAVE_JOB_TITLE, check.message, path());
      return;
    }
  }
  if (on_save_) on_save_(std::move(record));
  destroy();
}

}  // namespace varnock::ui
