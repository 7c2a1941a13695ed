// Date patterns for dates and date-times: the strftime notation with the conversions and flags
// of the C library of a Linux system in the C locale ("%d/%m/%Y", "%-d %b %Y", "%A", "%10Y",
// "%^a"), plus "%f" for the microseconds. A naive time has no zone, so "%z" and "%Z" write
// nothing. Anything that is no conversion, "%s" (seconds since the epoch in the machine's own
// zone) included, is copied as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnock::jobs::format {

struct CalendarTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;
};

// True for a date of the proleptic Gregorian calendar between years 1 and 9999 with a valid time
// of day.
bool is_valid_calendar_time(const CalendarTime& t);

struct DateFlags {
  char pad = 0;  // '_', '-', '0' or 0
  bool upcase = false;
  bool change_case = false;
  long width = -1;
};

// One piece of a pattern: literal text (conversion 0), a conversion, or a sequence copied as
// written (its text).
struct DateOp {
  char conversion = 0;
  DateFlags flags;
  bool plain = false;  // a conversion without flags or width
  std::string text;
};

// A pattern read once and filled for many values.
class DatePattern {
 public:
  explicit DatePattern(std::string_view pattern);

  // Appends the pattern filled from `t`, which must be valid. False when a width in the pattern
  // exceeds MAX_FIELD_WIDTH or the result would exceed MAX_LINE_BYTES.
  bool write(std::string& out, const CalendarTime& t) const;

 private:
  // Fills a pattern made only of literal text and the common plain conversions straight into a
  // small buffer. False when the pattern or the value needs the general way.
  bool write_simple(std::string& out, const CalendarTime& t, int wday) const;

  std::vector<DateOp> ops_;
  bool valid_ = true;
  bool simple_ = false;             // write_simple applies
  bool needs_day_numbers_ = false;  // weekday or day of the year
  bool per_value_ = false;          // "%f" makes the microseconds part of the pattern
  std::string pattern_;             // kept only then
};

}  // namespace varnock::jobs::format
