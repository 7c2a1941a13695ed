/*
 * Reads a strftime pattern into a list of operations and writes such a list for one date.
 * parse_date_ops settles flags, width and modifiers and marks what it does not know to be copied,
 * so the executor behind run_date_ops has no syntax left to check. Composite conversions such as
 * "%c" go through both steps again with a text of their own, which is then padded as a whole. The
 * month and weekday must be in range, because they index the name tables unchecked.
 */
#include "jobs/format/date_conversions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "jobs/format/limits.h"

namespace varnock::jobs::format {
namespace {

// The conversions the C library knows, and those that accept the "E" and the "O" modifier.
constexpr std::string_view CONVERSIONS = "aAbBcCdDeFgGhHIjklmMnpPrRStTuUVwWxXyYzZ%";
constexpr std::string_view E_MODIFIABLE = "cnprtuxyzCPRTXYZ%";
constexpr std::string_view O_MODIFIABLE = "bdeghjklmnprtuwyzBCGHIMPRSTUVWZ%";

// A conversion that is none (or has a modifier it does not take) is copied as written.
constexpr char COPY = '!';

// Days from the Monday of ISO week 1 to the given day, negative when the day lies before that
// week. The added multiple of 7 keeps the left side of % non-negative, even for the day numbers
// down to -366 that iso passes. Friday 1 January 2021 (yday 0, wday 5) gives 0 - 377 % 7 + 3 = -3.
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

class Executor {
 public:
  Executor(std::string& out, const DayFields& f)
      : out_(out), f_(f), limit_(out.size() + MAX_LINE_BYTES) {}

  bool run(const std::vector<DateOp>& ops) {
    for (const auto& op : ops) {
      if (op.conversion == 0) {
        out_ += op.text;
      } else if (op.conversion == COPY) {
        // Width and "^" still apply to a copied sequence: "%5q" comes out as two blanks and "%5q".
        add(op.text, op.flags, op.flags.upcase, false);
      } else if (!convert(op.conversion, op.flags)) {
        return false;
      }
      // Checked after the text is added, so a failing run leaves partial text in the output.
      if (out_.size() > limit_) return false;
    }
    return true;
  }

 private:
  using Flags = DateFlags;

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
        // For AM and PM the "#" flag means lower case, while for names it means upper case; it
        // also wins over "^".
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
        // Sunday, 0 in the fields, becomes 7; Monday stays 1.
        return number(1, (f_.wday + 6) % 7 + 1, fl);
      case 'U':
        // Weeks start on Sunday, and the days before the year's first Sunday are week 0. In 2021,
        // Friday 1 January gives (0 - 5 + 7) / 7 = 0 and Sunday 3 January gives (2 - 0 + 7) / 7 =
        // 1.
        return number(2, (f_.yday - f_.wday + 7) / 7, fl);
      case 'w':
        return number(1, f_.wday, fl);
      case 'W':
        // The same count with weeks starting on Monday: the weekday is first shifted so that
        // Monday is 0.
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
    // An unset width is -1, which makes delta negative and adds nothing. Text longer than the
    // width is not cut.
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

  // The outer flags act on the finished text, not on the parts: "%12D" for 5 March 2024 writes
  // four blanks and then "03/05/24".
  bool sub(std::string_view pattern, const Flags& fl) {
    std::vector<DateOp> ops;
    parse_date_ops(pattern, ops);
    std::string inner;
    Executor nested(inner, f_);
    if (!nested.run(ops)) return false;
    add(inner, fl, fl.upcase, false);
    return true;
  }

  // Blank padding is just the default here, so an explicit flag wins: the 5th is " 5" with "%e",
  // "05" with "%0e" and "5" with "%-e".
  bool space_number(long digits, int value, Flags fl) {
    if (fl.pad == 0) fl.pad = '_';
    return number(digits, value, fl);
  }

  // A number of at least `digits` digits (or the width), padded as the flags say.
  bool number(long digits, int value, Flags fl) {
    // Shortcut for small numbers without pad flag or width; it must give the same text as the
    // general way below.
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
    // A width can raise the digit count but not lower it, so "%1d" still writes 5 as "05".
    if (fl.width > digits) digits = fl.width;
    // The "-" flag skips this digit padding, yet add still honours a width with blanks: "%-5d"
    // writes 7 after four blanks.
    if (fl.pad != '-') {
      const long padding = digits - static_cast<long>(text.size());
      if (padding > 0) {
        if (fl.pad == '_') {
          out_.append(static_cast<std::size_t>(padding), ' ');
          // The padding already written is taken off the width, or add would pad a second time.
          // With "%_5d" and 7, four blanks go out here and the width drops to 1.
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
    // The day belongs to the last ISO week of the year before, so it is counted again from that
    // year's start. 1 January 2021 becomes day 366 of 2020, which gives 368 and thus week 368 / 7
    // + 1 = 53.
    if (days < 0) {
      --year;
      days = iso_week_days(f_.yday + (365 + (is_leap(year) ? 1 : 0)), f_.wday);
    } else {
      // The last days of December may already lie in week 1 of the next year. Tuesday 31 December
      // 2024 is day -1 seen from 2025; d is 1, so the year is 2025 and the week 1.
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
  const DayFields& f_;
  std::size_t limit_;  // `out` may already hold earlier lines; only this pattern's text counts
};

}  // namespace

bool is_leap(int y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// The month must be 1 to 12; it is used as an index without a check.
int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

bool parse_date_ops(std::string_view pattern, std::vector<DateOp>& ops) {
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] != '%') {
      const std::size_t next = std::min(pattern.find('%', i), pattern.size());
      // Adjoining literal text shares one operation. A copied sequence has a conversion of its
      // own, so text after it starts a new one.
      if (ops.empty() || ops.back().conversion != 0) ops.emplace_back();
      ops.back().text.append(pattern, i, next - i);
      i = next;
      continue;
    }
    const std::size_t start = i++;
    DateOp op;
    DateFlags& fl = op.flags;
    // Flags may repeat in any order, and the last pad flag wins. A leading zero is a flag, not
    // part of the width: "%010Y" means zero padding to width 10.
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
        // Testing after each digit stops a long run of digits before the width can overflow.
        if (fl.width > static_cast<long>(MAX_FIELD_WIDTH)) return false;
      }
    }
    char modifier = 0;
    if (i < pattern.size() && (pattern[i] == 'E' || pattern[i] == 'O')) modifier = pattern[i++];
    op.conversion = COPY;
    if (i < pattern.size()) {
      const char conv = pattern[i++];
      // An accepted modifier is dropped, so "%Ey" writes the same as "%y"; a refused one, as in
      // "%Ed", makes the whole sequence a copy.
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
    // Copied sequences such as "%q" also have length 2, so a reader of this flag must look at the
    // conversion too.
    op.plain = i - start == 2;
    ops.push_back(std::move(op));
  }
  return true;
}

bool run_date_ops(std::string& out, const std::vector<DateOp>& ops, const DayFields& fields) {
  Executor executor(out, fields);
  return executor.run(ops);
}

}  // namespace varnock::jobs::format
