/*
 * Reads a date pattern once and then fills it in one of three ways. Common plain conversions go
 * through a small stack buffer, other patterns through run_date_ops, and a pattern with "%f" is
 * rebuilt and parsed again for each value. The constructor makes that choice and also notes
 * whether the weekday or day of the year is needed, so that write can skip working them out.
 */
#include "jobs/format/date_pattern.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "jobs/format/date_conversions.h"

namespace varnock::jobs::format {
namespace {

// Plain conversions that DatePattern::write_simple handles, and the room it has.
constexpr std::string_view SIMPLE_CONVERSIONS = "dmyYHMSIebhBaAp";
constexpr std::size_t SIMPLE_BOUND = 256;

// Days since 1970-01-01 (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // Years are counted from March here, which puts the leap day at the end and lets one formula
  // give the day of the year. For 1 January 1970 that is year 1969, era 4, day 135080 of the era:
  // 584388 + 135080 - 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Python hands the pattern to the C library after replacing each "%f" by the microseconds and
// each "%z" and "%Z" by nothing, reading "%" and the one character after it as a pair.
std::string replace_python_codes(std::string_view pattern, const int* microsecond) {
  std::string prepared;
  prepared.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      prepared += pattern[i++];
      continue;
    }
    const char c = pattern[i + 1];
    i += 2;
    if (c == 'f' && microsecond != nullptr) {
      char digits[8];
      const auto end = std::to_chars(digits, digits + sizeof digits, *microsecond).ptr;
      const auto n = static_cast<std::size_t>(end - digits);
      // Leading zeros fill the number up to six digits: 4200 becomes "004200".
      prepared.append(6 - std::min<std::size_t>(6, n), '0');
      prepared.append(digits, n);
    } else if (c == 'f' || (c != 'z' && c != 'Z')) {
      // Sequences with a flag or width, such as "%-z", also pass through here, because the
      // character after "%" is not the code itself; the executor deals with them.
      prepared += '%';
      prepared += c;
    }
  }
  return prepared;
}

// Steps in pairs just as replace_python_codes does, so "%%f" counts as an escaped percent sign and
// a plain f.
bool has_microsecond_code(std::string_view pattern) {
  for (std::size_t i = pattern.find('%'); i != std::string_view::npos && i + 1 < pattern.size();
       i = pattern.find('%', i)) {
    if (pattern[i + 1] == 'f') return true;
    i += 2;
  }
  return false;
}

}  // namespace

bool is_valid_calendar_time(const CalendarTime& t) {
  // The month is tested before days_in_month uses it as an index, so the order of these tests
  // matters.
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         (t.day <= 28 || t.day <= days_in_month(t.year, t.month)) && t.hour >= 0 && t.hour < 24 &&
         t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 && t.microsecond >= 0 &&
         t.microsecond < 1000000;
}

DatePattern::DatePattern(std::string_view pattern) {
  if (has_microsecond_code(pattern)) {
    // The microseconds become part of the pattern itself, so it is read anew for each value.
    per_value_ = true;
    // valid_ stays true on this path; a width that is too large shows up when write parses the
    // pattern.
    pattern_ = std::string(pattern);
    return;
  }
  valid_ = parse_date_ops(replace_python_codes(pattern, nullptr), ops_);
  // Literal text and the common plain conversions, at most 9 characters each, in 256 bytes.
  std::size_t bound = 0;
  // The count stops at the first operation that does not qualify, but then the bound no longer
  // matters.
  simple_ = valid_ && std::all_of(ops_.begin(), ops_.end(), [&](const DateOp& op) {
              bound += op.conversion == 0 ? op.text.size() : 9;
              return op.conversion == 0 ||
                     (op.plain && std::string_view(SIMPLE_CONVERSIONS).find(op.conversion) !=
                                      std::string_view::npos);
            });
  simple_ = simple_ && bound <= SIMPLE_BOUND;
  // This list must hold every conversion that reads the weekday or day of the year, directly or
  // through a sub-pattern as "%c" does. One left out would be filled from zeros, giving Sunday or
  // day 1.
  needs_day_numbers_ = std::any_of(ops_.begin(), ops_.end(), [](const DateOp& op) {
    return op.conversion != 0 &&
           std::string_view("aAcjuUwWVgG").find(op.conversion) != std::string_view::npos;
  });
}

bool DatePattern::write_simple(std::string& out, const CalendarTime& t, int wday) const {
  // Leaves before anything is appended, so write can go on to the general way with the output
  // untouched.
  if (t.year < 1000) return false;  // "%Y" would not have four digits
  char buf[SIMPLE_BOUND];
  char* p = buf;
  auto two = [&p](int v) {
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
  };
  auto text = [&p](std::string_view s) {
    for (const char c : s) *p++ = c;
  };
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  for (const auto& op : ops_) {
    switch (op.conversion) {
      case 0:
        text(op.text);
        break;
      case 'd':
        two(t.day);
        break;
      case 'm':
        two(t.month);
        break;
      case 'y':
        two(t.year % 100);
        break;
      case 'Y':
        two(t.year / 100);
        two(t.year % 100);
        break;
      case 'H':
        two(t.hour);
        break;
      case 'M':
        two(t.minute);
        break;
      case 'S':
        two(t.second);
        break;
      case 'I':
        two(hour12);
        break;
      case 'e':
        *p++ = t.day < 10 ? ' ' : static_cast<char>('0' + t.day / 10);
        *p++ = static_cast<char>('0' + t.day % 10);
        break;
      case 'b':
      case 'h':
        text(MONTH_ABBR[static_cast<std::size_t>(t.month - 1)]);
        break;
      case 'B':
        text(MONTH_NAME[static_cast<std::size_t>(t.month - 1)]);
        break;
      case 'a':
        text(DAY_ABBR[static_cast<std::size_t>(wday)]);
        break;
      case 'A':
        text(DAY_NAME[static_cast<std::size_t>(wday)]);
        break;
      default:  // 'p'
        text(t.hour < 12 ? "AM" : "PM");
        break;
    }
  }
  out.append(buf, static_cast<std::size_t>(p - buf));
  return true;
}

bool DatePattern::write(std::string& out, const CalendarTime& t) const {
  if (!valid_) return false;
  DayFields fields{t, 0, 0};
  if (needs_day_numbers_ || per_value_) {
    const std::int64_t days = days_from_civil(t.year, t.month, t.day);
    // Day 0 was a Thursday, and 11 % 7 = 4 gives just that. Adding 11 also keeps earlier dates
    // positive, since days % 7 can be as low as -6: day -1 gives 10 % 7 = 3, Wednesday.
    fields.wday = static_cast<int>(((days % 7) + 11) % 7);
    fields.yday = static_cast<int>(days - days_from_civil(t.year, 1, 1));
  }
  if (simple_ && write_simple(out, t, fields.wday)) return true;
  if (!per_value_) return run_date_ops(out, ops_, fields);
  std::vector<DateOp> ops;
  // The operations are local to the call, as they contain this value's microseconds.
  return parse_date_ops(replace_python_codes(pattern_, &t.microsecond), ops) &&
         run_date_ops(out, ops, fields);
}

}  // namespace varnock::jobs::format
