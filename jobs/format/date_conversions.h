// The C library's strftime conversions in the C locale, as Linux has them: flags "_", "-", "0",
// "^" and "#", a width, the "E" and "O" modifiers, and the sub-patterns of "%c", "%D" and the
// like. Used by DatePattern; see date_pattern.h.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/format/date_pattern.h"

namespace varnock::jobs::format {

inline constexpr std::array<std::string_view, 7> DAY_ABBR = {"Sun", "Mon", "Tue", "Wed",
                                                             "Thu", "Fri", "Sat"};
inline constexpr std::array<std::string_view, 7> DAY_NAME = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
inline constexpr std::array<std::string_view, 12> MONTH_ABBR = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<std::string_view, 12> MONTH_NAME = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// A date with its weekday (0 = Sunday) and day of the year (0-based).
struct DayFields {
  const CalendarTime& t;
  int wday;
  int yday;
};

bool is_leap(int year);
int days_in_month(int year, int month);

// Reads a pattern (Python's own codes already replaced) into literal runs and conversions.
// False when a width exceeds MAX_FIELD_WIDTH.
bool parse_date_ops(std::string_view pattern, std::vector<DateOp>& ops);

// Appends the filled pattern. False when its text would exceed MAX_LINE_BYTES.
bool run_date_ops(std::string& out, const std::vector<DateOp>& ops, const DayFields& fields);

}  // namespace varnock::jobs::format
