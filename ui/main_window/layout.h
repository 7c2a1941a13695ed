// The main window's layout as data: the job table's columns and the button bar.
#pragma once

#include <array>
#include <string_view>

namespace varnock::ui {

// Space kept free around a widget inside its parent, in pixels.
struct Margin {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

struct JobColumn {
  std::string_view id;
  std::string_view heading;
  int width;
  std::string_view anchor;  // Tk anchor: "center" or "w"
};

inline constexpr std::array<JobColumn, 7> JOB_COLUMNS = {{
    {"no", "No.", 60, "center"},
    {"unit", "หน่วยงาน", 140, "w"},
    {"name", "Run Job", 200, "w"},
    {"days", "วัน", 190, "w"},
    {"times", "เวลา", 220, "w"},
    {"enabled", "สถานะ", 60, "center"},
    {"last_run", "ล่าสุด", 200, "w"},
}};

// Pixels a heading needs beside its text (the heading's padding and the column separator): a
// column narrowed to fit the table keeps at least its heading's text plus these.
inline constexpr int JOB_HEADING_MARGIN = 12;

// The tag of a row whose job's last run did not deliver its report whole. Dark red on pale red
// reads well on every theme's white table, and stays apart from the blue selection band.
inline constexpr std::string_view FAILED_ROW_TAG = "failed";
inline constexpr std::string_view FAILED_ROW_FOREGROUND = "#842029";
inline constexpr std::string_view FAILED_ROW_BACKGROUND = "#f8d7da";

// What a button of the bar does; VarnockApp maps each to its member operation.
enum class BarAction {
  add_job,
  edit_job,
  delete_job,
  telegram_settings,
  toggle_theme,
  save_all,
  reschedule,
  preview_sql,
  run_now,
};

struct BarButton {
  std::string_view label;
  std::string_view style;
  // Character units, handed to Tk as written: "5.5" and "7.5" stay fractional.
  std::string_view width;
  Margin margin;
  BarAction action;
};

// From the left, in this order. Labels: the emoji touches the word; U+FE0F follows the emoji
// where the label's design has it.
inline constexpr std::array<BarButton, 9> BAR_BUTTONS = {{
    {"\u2795เพิ่ม", "Success.TButton", "5", {}, BarAction::add_job},
    {"\u270F\uFE0Fแก้ไข", "Info.TButton", "5.5", {6, 6, 0, 0}, BarAction::edit_job},
    {"\U0001F5D1\uFE0Fลบ", "Danger.TButton", "6", {}, BarAction::delete_job},
    {"\u2699\uFE0FSetTG", "Warning.TButton", "7.5", {6, 6, 6, 6}, BarAction::telegram_settings},
    {"\U0001F3A8ธีม", "Light.TButton", "5", {12, 12, 0, 0}, BarAction::toggle_theme},
    {"\U0001F4BEบันทึก", "Primary.TButton", "6", {}, BarAction::save_all},
    {"\U0001F501Log", "Dark.TButton", "6", {}, BarAction::reschedule},
    {"Query", "Secondary.TButton", "6", {}, BarAction::preview_sql},
    {"\u25B6\uFE0FTG", "Primary.TButton", "5", {12, 12, 0, 0}, BarAction::run_now},
}};

// Heights in lines (text areas) or rows (tables).
inline constexpr int JOB_TABLE_ROWS = 18;
inline constexpr int TEMPLATE_EDITOR_LINES = 6;
inline constexpr int SQL_EDITOR_LINES = 12;
inline constexpr int PREVIEW_ROWS = 10;
inline constexpr int LOG_PANE_LINES = 6;
// Pixels of a table's width that its border takes from its columns.
inline constexpr int JOB_TABLE_FRAME = 4;

// Pane weights.
inline constexpr int LEFT_PART_WEIGHT = 2;
inline constexpr int RIGHT_PART_WEIGHT = 3;
inline constexpr int EDITORS_WEIGHT = 3;
inline constexpr int PREVIEW_WEIGHT = 2;

inline constexpr Margin ALL_6 = {6, 6, 6, 6};
inline constexpr Margin SIDES_6_BELOW_6 = {6, 6, 0, 6};
inline constexpr Margin TEMPLATE_FRAME_MARGIN = {6, 6, 6, 3};
inline constexpr Margin SQL_FRAME_MARGIN = {6, 6, 3, 6};
inline constexpr Margin PREVIEW_LABEL_MARGIN = {6, 6, 6, 0};
inline constexpr Margin STATUS_MARGIN = {6, 6, 0, 0};

inline constexpr std::string_view WINDOW_TITLE = "Varnock (MySQL)";
inline constexpr std::string_view TEMPLATE_FRAME_TITLE = "ข้อความ (Template)";
inline constexpr std::string_view SQL_FRAME_TITLE = "SQL Script";
inline constexpr std::string_view PREVIEW_LABEL = "Preview (สูงสุด 200 แถว)";

}  // namespace varnock::ui
