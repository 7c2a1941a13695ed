// The job editor: every field of one job record, for adding a job or changing one. On "บันทึก" it
// builds a complete new record, checks it and hands it to its owner; it never touches the document.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/document.h"
#include "jobs/job_record.h"
#include "ui/widgets/toplevel.h"

namespace varnock::ui {

class JobEditor : public Toplevel {
 public:
  // Receives the new record once, when "บันทึก" passes its checks: the nine fields the editor
  // shows, in their order, then "attach_xlsx" when ticked, then "chart" when one is chosen (or
  // kept as stored when the box was left as shown), then every other key of the record it was
  // opened with.
  using OnSave = std::function<void(config::Json record)>;

  static constexpr auto& PRESET_TIMES = jobs::PRESET_TIMES;
  static constexpr auto& WEEKDAYS = jobs::WEEKDAYS;

  // Modal over `master`; shows itself at once. `job` is the record to show (its own copy), or
  // nothing to add one; `default_unit` is preselected when the record names no unit that exists;
  // `cfg` is read for the unit entries and the default delivery target, and must outlive the
  // editor (an empty document when null).
  JobEditor(tk::Interp& interp, const std::string& master, std::optional<config::Json> job,
            OnSave on_save = {}, std::string_view default_unit = {},
            const config::Document* cfg = nullptr);
  ~JobEditor() override;

  // The every-day box was clicked: all seven day boxes take its state.
  void _toggle_everyday();
  // A day box was clicked: the every-day box is ticked exactly when all seven are.
  void _sync_everyday_from_days();
  // The bot token and chat id fields take the chosen unit's values, each falling back on its own
  // to the default delivery target's.
  void _on_unit_selected();
  // "บันทึก": build, check, hand over, close; a failed check leaves everything as typed.
  void _save();

  // Widgets (paths) and check-box variables (global Tcl variable names).
  const std::string& name() const { return name_; }
  const std::array<std::string, 7>& day_vars() const { return day_vars_; }
  const std::array<std::string, 7>& day_boxes() const { return day_boxes_; }
  const std::string& everyday_var() const { return everyday_var_; }
  const std::string& everyday_box() const { return everyday_box_; }
  const std::array<std::string, 5>& time_vars() const { return time_vars_; }
  const std::array<std::string, 5>& time_boxes() const { return time_boxes_; }
  const std::string& times_extra() const { return times_extra_; }
  const std::string& cmb_unit() const { return cmb_unit_; }
  const std::string& bot_token() const { return bot_token_; }
  const std::string& chat_id() const { return chat_id_; }
  const std::string& enabled_var() const { return enabled_var_; }
  const std::string& enabled_box() const { return enabled_box_; }
  const std::string& txt_msg() const { return txt_msg_; }
  const std::string& attach_xlsx_var() const { return attach_xlsx_var_; }
  const std::string& attach_xlsx_box() const { return attach_xlsx_box_; }
  // The "กราฟ" box (read-only combobox: "ไม่มี", "แท่ง", "เส้น").
  const std::string& cmb_chart() const { return cmb_chart_; }
  const std::string& txt_sql() const { return txt_sql_; }
  const std::string& btn_save() const { return btn_save_; }
  const std::string& btn_cancel() const { return btn_cancel_; }

 private:
  std::string new_var(bool value);
  std::string check_box(const std::string& path, std::string_view text, const std::string& var,
                        void (JobEditor::*handler)());
  void section_label(const std::string& path, std::string_view text);
  std::string row(const std::string& path, int pady_above, int pady_below);
  // A labelled text area in rows `label_row` and `label_row` + 1 of the grid `grid`.
  std::string text_area(const std::string& grid, const std::string& stem, int label_row,
                        std::string_view title, int lines, std::string_view wrap,
                        std::string_view content);
  void set_entry(const std::string& entry, std::string_view text);
  jobs::JobEditorFields read_fields();

  // The target fields' entries, in the order of TARGET_KEYS and inherited_.
  std::array<const std::string*, 2> target_fields() const { return {&bot_token_, &chat_id_}; }

  OnSave on_save_;
  // What each target field showed at opening where the record had no value of its own (the unit's
  // or the default's); cleared when the operator chooses a unit.
  std::array<std::optional<std::string>, 2> inherited_;
  config::Json shown_;  // the editor's own copy of the record it was opened with
  const config::Document empty_cfg_;
  const config::Document& cfg_;
  std::vector<std::string> vars_;  // every variable made here, unset with the editor

  std::string name_;
  std::array<std::string, 7> day_vars_, day_boxes_;
  std::string everyday_var_, everyday_box_;
  std::array<std::string, 5> time_vars_, time_boxes_;
  std::string times_extra_;
  std::string cmb_unit_;
  std::string bot_token_, chat_id_;
  std::string enabled_var_, enabled_box_;
  std::string txt_msg_, txt_sql_;
  std::string attach_xlsx_var_, attach_xlsx_box_;
  std::string cmb_chart_;
  std::string shown_chart_;  // the box's text at opening
  std::string btn_save_, btn_cancel_;
};

}  // namespace varnock::ui
