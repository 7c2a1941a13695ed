// The job record and the schedule vocabulary shared by the job editor, the job table, the
// scheduler binding and the job run.
//
// Records read from a hand-edited document may hold odd values. Every reader here applies the
// same reading (record_text_list): a value that is off by the flag rule (absent, null, false, 0,
// "", [], {}) is the empty list; an array gives its elements, a text element as itself and any
// other element as its compact JSON text (so [8] gives "8", which is then an invalid time token);
// any other single value (a text, a number, an object) is read as a one-element list of its text.
// No reading throws.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/document.h"
#include "jobs/render_message.h"

namespace varnock::jobs {

// Monday first.
inline constexpr std::array<std::string_view, 7> WEEKDAYS = {"จันทร์", "อังคาร", "พุธ",   "พฤหัสบดี",
                                                             "ศุกร์",  "เสาร์",  "อาทิตย์"};
// Three-letter abbreviations in WEEKDAYS order.
inline constexpr std::array<std::string_view, 7> WEEKDAY_ABBREVIATIONS = {
    "mon", "tue", "wed", "thu", "fri", "sat", "sun"};
inline constexpr std::array<std::string_view, 5> PRESET_TIMES = {"08:30", "10:00", "12:30", "15:00",
                                                                 "16:00"};
inline constexpr std::string_view EVERY_DAY_TEXT = "ทุกวัน";
inline constexpr std::string_view UNNAMED_JOB_TEXT = "งานไม่มีชื่อ";
inline constexpr std::string_view EVERY_MINUTE_TOKEN = "*";
// The optional flag of a record whose runs send the whole result as an Excel file beside the
// message; absent means off (unlike the flags of the flag rule), so older records run as before.
inline constexpr std::string_view ATTACH_XLSX_KEY = "attach_xlsx";

// Each Thai weekday name and each abbreviation, mapped to the abbreviation (14 entries).
const std::map<std::string, std::string, std::less<>>& days_map();

// The flag rule: absent is on; otherwise json_flag_is_on. A record that is not an object has no
// members, so every flag of it is on.
bool flag_is_on(const config::Json& record, std::string_view key);
// false, null, 0 (any number type, -0.0 too), "", [] and {} are off; anything else is on.
bool json_flag_is_on(const config::Json& value);

// The member `key` of `record` read as a list of texts (see the header comment).
std::vector<std::string> record_text_list(const config::Json& record, std::string_view key);

// An H:M time token: exactly one ":", each side a whole number (util::parse_whole_number), hour
// 0..23 and minute 0..59. Gives (hour, minute), or nothing for any other text ("*" included).
std::optional<std::pair<int, int>> parse_hm_token(std::string_view token);

// Splits at every ",", trims each piece, drops the pieces that are then empty.
std::vector<std::string> _parse_list(std::string_view s);

// True when every element is "*" or a valid H:M token; an empty list passes.
bool _validate_times(const std::vector<std::string>& times);

// What the job editor hands over when it saves.
struct JobEditorFields {
  std::string name;
  std::array<bool, 7> ticked_days{};   // WEEKDAYS order
  bool every_day = false;              // the "ทุกวัน" box
  std::array<bool, 5> ticked_times{};  // PRESET_TIMES order
  std::string extra_times;             // the free field, read with _parse_list
  std::string bot_token;
  std::string chat_id;
  std::string unit;  // empty when no unit is chosen
  bool enabled = true;
  std::string message;
  std::string sql;
  bool attach_xlsx = false;  // the "แนบไฟล์ Excel ทุกแถว" box
  std::string chart;         // the "กราฟ" box's key: "bar", "line"; anything else is none
};

// The editor's nine-key record: "name", "days", "times", "bot_token", "chat_id", "unit",
// "enabled", "message", "sql", in this order, then "attach_xlsx": true when that box is ticked
// (absent otherwise, so a record without it reads the same in an older version), then "chart":
// "bar" or "line" when one is chosen (absent for none, likewise).
config::Json build_job_record(const JobEditorFields& fields);

// The cell texts of one job-table row.
struct JobRowCells {
  std::string no, unit, name, days, times, enabled;
};
// `position` is zero-based; `telegram` is the default delivery target (any JSON value).
JobRowCells job_row_cells(std::size_t position, const config::Json& record,
                          const config::Json& telegram);

}  // namespace varnock::jobs
