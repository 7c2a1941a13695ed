#include "jobs/format/date_pattern.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "jobs/format/limits.h"

namespace varnock::jobs::format {
namespace {

constexpr std::array<std::string_view, 7> DAY_ABBR = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> DAY_NAME = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> MONTH_ABBR = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> MONTH_NAME = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The conversions the C library knows, and those that accept the "E" and the "O" modifier.
constexpr std::string_view CONVERSIONS = "aAbBcCdDeFgGhHIjklmMnpPrRStTuUVwWxXyYzZ%";
constexpr std::string_view E_MODIFIABLE = "cnprtuxyzCPRTXYZ%";
constexpr std::string_view O_MODIFIABLE = "bdeghjklmnprtuwyzBCGHIMPRSTUVWZ%";

// Plain conversions that DatePattern::write_simple handles, and the room it has.
constexpr std::string_view SIMPLE_CONVERSIONS = "dmyYHMSIebhBaAp";
constexpr std::size_t SIMPLE_BOUND = 256;

// A conversion that is none (or has a modifier it does not take) is copied as written.
constexpr char COPY = '!';

bool is_leap(std::int64_t y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

// Days since 1970-01-01 (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int iso_week_days(int yday, int wday) {
  constexpr int big_enough_multiple_of_7 = (366 / 7 + 2) * 7;
  return yday - (yday - wday + 4 + big_enough_multiple_of_7) % 7 + 4 - 1;
}

char to_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char to_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Reads the pattern into literal runs and conversions. False when a width exceeds
// MAX_FIELD_WIDTH.
bool parse_pattern(std::string_view pattern, std::vector<DateOp>& ops) {
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] != '%') {
      const std::size_t next = std::min(pattern.find('%', i), pattern.size());
      if (ops.empty() || ops.back().conversion != 0) ops.emplace_back();
      ops.back().text.append(pattern, i, next - i);
      i = next;
      continue;
    }
    const std::size_t start = i++;
    DateOp op;
    DateFlags& fl = op.flags;
    for (; i < pattern.size(); ++i) {
      const char c = pattern[i];
      if (c == '_' || c == '-' || c == '0') {
        fl.pad = c;
      } else if (c == '^') {
        fl.upcase = true;
      } else if (c == '#') {
        fl.change_case = true;
      } else {
        break;
      }
    }
    if (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
      fl.width = 0;
      while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
        fl.width = fl.width * 10 + (pattern[i++] - '0');
        if (fl.width > static_cast<long>(MAX_FIELD_WIDTH)) return false;
      }
    }
    char modifier = 0;
    if (i < pattern.size() && (pattern[i] == 'E' || pattern[i] == 'O')) modifier = pattern[i++];
    op.conversion = COPY;
    if (i < pattern.size()) {
      const char conv = pattern[i++];
      const bool modifier_refused =
          (modifier == 'E' && E_MODIFIABLE.find(conv) == std::string_view::npos) ||
          (modifier == 'O' && O_MODIFIABLE.find(conv) == std::string_view::npos);
      if (modifier_refused) {
        // The C library applies "#" to a month name before it rejects the modifier.
        if ((conv == 'b' || conv == 'h') && fl.change_case) fl.upcase = true;
      } else if (CONVERSIONS.find(conv) != std::string_view::npos) {
        op.conversion = conv;
      }
    }
    // A "%" sequence cut off by the end of the pattern is copied as well.
    if (op.conversion == COPY) op.text = std::string(pattern.substr(start, i - start));
    op.plain = i - start == 2;
    ops.push_back(std::move(op));
  }
  return true;
}

struct Fields {
  const CalendarTime& t;
  int wday;  // 0 = Sunday
  int yday;  // 0-based
};

class Executor {
 public:
  Executor(std::string& out, const Fields& f) : out_(out), f_(f) {}

  bool run(const std::vector<DateOp>& ops) {
    for (const auto& op : ops) {
      if (op.conversion == 0 && op.text.size() <= 8) {
        for (const char c : op.text) put(c);
      } else if (op.plain && write_plain(op.conversion)) {
        // done
      } else {
        flush();
        if (op.conversion == 0) {
          out_ += op.text;
        } else if (op.conversion == COPY) {
          add(op.text, op.flags, op.flags.upcase, false);
        } else if (!convert(op.conversion, op.flags)) {
          return false;
        }
        if (out_.size() > MAX_LINE_BYTES) return false;
      }
    }
    flush();
    return true;
  }

 private:
  using Flags = DateFlags;

  // Short pieces gather here and reach the output in one append.
  void put(char c) {
    if (pending_size_ == sizeof pending_) flush();
    pending_[pending_size_++] = c;
  }
  void flush() {
    out_.append(pending_, pending_size_);
    pending_size_ = 0;
  }

  void two_digits(int value) {
    put(static_cast<char>('0' + value / 10));
    put(static_cast<char>('0' + value % 10));
  }

  // The most used conversions without flags, written directly. False for any other.
  bool write_plain(char conv) {
    const CalendarTime& t = f_.t;
    switch (conv) {
      case 'd':
        two_digits(t.day);
        return true;
      case 'm':
        two_digits(t.month);
        return true;
      case 'H':
        two_digits(t.hour);
        return true;
      case 'M':
        two_digits(t.minute);
        return true;
      case 'S':
        two_digits(t.second);
        return true;
      case 'y':
        two_digits(t.year % 100);
        return true;
      case 'Y':
        if (t.year < 1000) return false;
        two_digits(t.year / 100);
        two_digits(t.year % 100);
        return true;
      default:
        return false;
    }
  }

  bool convert(char conv, const Flags& fl) {
    const CalendarTime& t = f_.t;
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    switch (conv) {
      case 'a':
        return name(DAY_ABBR[static_cast<std::size_t>(f_.wday)], fl);
      case 'A':
        return name(DAY_NAME[static_cast<std::size_t>(f_.wday)], fl);
      case 'b':
      case 'h':
        return name(MONTH_ABBR[static_cast<std::size_t>(t.month - 1)], fl);
      case 'B':
        return name(MONTH_NAME[static_cast<std::size_t>(t.month - 1)], fl);
      case 'c':
        return sub("%a %b %e %H:%M:%S %Y", fl);
      case 'C':
        return number(1, t.year / 100, fl);
      case 'd':
        return number(2, t.day, fl);
      case 'D':
      case 'x':
        return sub("%m/%d/%y", fl);
      case 'e':
        return space_number(2, t.day, fl);
      case 'F':
        return sub("%Y-%m-%d", fl);
      case 'g':
      case 'G':
      case 'V':
        return iso(conv, fl);
      case 'H':
        return number(2, t.hour, fl);
      case 'I':
        return number(2, hour12, fl);
      case 'j':
        return number(3, f_.yday + 1, fl);
      case 'k':
        return space_number(2, t.hour, fl);
      case 'l':
        return space_number(2, hour12, fl);
      case 'm':
        return number(2, t.month, fl);
      case 'M':
        return number(2, t.minute, fl);
      case 'n':
        add("\n", fl, false, false);
        return true;
      case 'p':
      case 'P': {
        const bool lower = conv == 'P' || fl.change_case;
        add(t.hour < 12 ? "AM" : "PM", fl, lower ? false : fl.upcase, lower);
        return true;
      }
      case 'r':
        return sub("%I:%M:%S %p", fl);
      case 'R':
        return sub("%H:%M", fl);
      case 'S':
        return number(2, t.second, fl);
      case 't':
        add("\t", fl, false, false);
        return true;
      case 'T':
      case 'X':
        return sub("%H:%M:%S", fl);
      case 'u':
        return number(1, (f_.wday + 6) % 7 + 1, fl);
      case 'U':
        return number(2, (f_.yday - f_.wday + 7) / 7, fl);
      case 'w':
        return number(1, f_.wday, fl);
      case 'W':
        return number(2, (f_.yday - (f_.wday + 6) % 7 + 7) / 7, fl);
      case 'y':
        return number(2, t.year % 100, fl);
      case 'Y':
        return number(1, t.year, fl);
      case 'z':
        return true;  // no zone: nothing at all
      case 'Z':
        add("", fl, false, false);  // an empty zone name, still padded
        return true;
      case '%':
        add("%", fl, false, false);
        return true;
      default:
        break;
    }
    return true;
  }

  // Writes `text` padded to the width (zeros with the "0" flag, else blanks).
  void add(std::string_view text, const Flags& fl, bool upper, bool lower) {
    const long delta = fl.width - static_cast<long>(text.size());
    if (delta > 0) out_.append(static_cast<std::size_t>(delta), fl.pad == '0' ? '0' : ' ');
    if (!upper && !lower) {
      out_ += text;
      return;
    }
    for (char c : text) out_ += lower ? to_lower(c) : to_upper(c);
  }

  void bad(std::string_view whole, const Flags& fl) { add(whole, fl, fl.upcase, false); }

  bool name(std::string_view text, const Flags& fl) {
    add(text, fl, fl.upcase || fl.change_case, false);
    return true;
  }

  bool sub(std::string_view pattern, const Flags& fl) {
    std::vector<DateOp> ops;
    parse_pattern(pattern, ops);
    std::string inner;
    Executor nested(inner, f_);
    if (!nested.run(ops)) return false;
    add(inner, fl, fl.upcase, false);
    return true;
  }

  bool space_number(long digits, int value, Flags fl) {
    if (fl.pad == 0) fl.pad = '_';
    return number(digits, value, fl);
  }

  // A number of at least `digits` digits (or the width), padded as the flags say.
  bool number(long digits, int value, Flags fl) {
    if (fl.pad == 0 && fl.width < 0 && digits <= 2 && value >= 0 && value < 100) {
      if (digits == 2 || value >= 10) out_ += static_cast<char>('0' + value / 10);
      out_ += static_cast<char>('0' + value % 10);
      return true;
    }
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    if (fl.pad == 0 && fl.width < 0 && static_cast<long>(text.size()) >= digits) {
      out_ += text;
      return true;
    }
    if (fl.width > digits) digits = fl.width;
    if (fl.pad != '-') {
      const long padding = digits - static_cast<long>(text.size());
      if (padding > 0) {
        if (fl.pad == '_') {
          out_.append(static_cast<std::size_t>(padding), ' ');
          fl.width = fl.width > padding ? fl.width - padding : 0;
        } else {
          out_.append(static_cast<std::size_t>(padding), '0');
          fl.width = 0;
        }
      }
    }
    add(text, fl, false, false);
    return true;
  }

  bool iso(char conv, const Flags& fl) {
    int year = f_.t.year;
    int days = iso_week_days(f_.yday, f_.wday);
    if (days < 0) {
      --year;
      days = iso_week_days(f_.yday + (365 + (is_leap(year) ? 1 : 0)), f_.wday);
    } else {
      const int d = iso_week_days(f_.yday - (365 + (is_leap(year) ? 1 : 0)), f_.wday);
      if (d >= 0) {
        ++year;
        days = d;
      }
    }
    if (conv == 'g') return number(2, (year % 100 + 100) % 100, fl);
    if (conv == 'G') return number(1, year, fl);
    return number(2, days / 7 + 1, fl);
  }

  std::string& out_;
  const Fields& f_;
  char pending_[64];
  std::size_t pending_size_ = 0;
};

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
      prepared.append(6 - std::min<std::size_t>(6, n), '0');
      prepared.append(digits, n);
    } else if (c == 'f' || (c != 'z' && c != 'Z')) {
      prepared += '%';
      prepared += c;
    }
  }
  return prepared;
}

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
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= days_in_month(t.year, t.month) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
         t.minute < 60 && t.second >= 0 && t.second < 60 && t.microsecond >= 0 &&
         t.microsecond < 1000000;
}

DatePattern::DatePattern(std::string_view pattern) {
  if (has_microsecond_code(pattern)) {
    // The microseconds become part of the pattern itself, so it is read anew for each value.
    per_value_ = true;
    pattern_ = std::string(pattern);
    return;
  }
  valid_ = parse_pattern(replace_python_codes(pattern, nullptr), ops_);
  // Literal text and the common plain conversions, at most 9 characters each, in 256 bytes.
  std::size_t bound = 0;
  simple_ = valid_ && std::all_of(ops_.begin(), ops_.end(), [&](const DateOp& op) {
              bound += op.conversion == 0 ? op.text.size() : 9;
              return op.conversion == 0 ||
                     (op.plain && std::string_view(SIMPLE_CONVERSIONS).find(op.conversion) !=
                                      std::string_view::npos);
            });
  simple_ = simple_ && bound <= SIMPLE_BOUND;
  needs_day_numbers_ = std::any_of(ops_.begin(), ops_.end(), [](const DateOp& op) {
    return op.conversion != 0 &&
           std::string_view("aAcjuUwWVgG").find(op.conversion) != std::string_view::npos;
  });
}

bool DatePattern::write_simple(std::string& out, const CalendarTime& t, int wday) const {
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
  Fields fields{t, 0, 0};
  if (needs_day_numbers_ || per_value_) {
    const std::int64_t days = days_from_civil(t.year, t.month, t.day);
    fields.wday = static_cast<int>(((days % 7) + 11) % 7);
    fields.yday = static_cast<int>(days - days_from_civil(t.year, 1, 1));
  }
  if (simple_ && write_simple(out, t, fields.wday)) return true;
  Executor executor(out, fields);
  if (!per_value_) return executor.run(ops_);
  std::vector<DateOp> ops;
  return parse_pattern(replace_python_codes(pattern_, &t.microsecond), ops) && executor.run(ops);
}

}  // namespace varnock::jobs::format
