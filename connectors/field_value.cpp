#include "connectors/field_value.h"

#include <mysql.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace varnock::connectors {
namespace {

constexpr unsigned binary_charset = 63;

// Reads the fixed layouts of the text protocol ("2024-02-29 13:05:09.250000", "-838:59:59").
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool digits(std::size_t min, std::size_t max, unsigned& out) {
    std::size_t n = 0;
    out = 0;
    while (n < max && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      out = out * 10 + static_cast<unsigned>(text_[pos_++] - '0');
      ++n;
    }
    return n >= min;
  }
  bool accept(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // An optional "." and one to six digits, scaled to microseconds.
  bool fraction(unsigned& microsecond) {
    microsecond = 0;
    if (!accept('.')) return true;
    const std::size_t start = pos_;
    if (!digits(1, 6, microsecond)) return false;
    for (std::size_t n = pos_ - start; n < 6; ++n) microsecond *= 10;
    return true;
  }
  bool at_end() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool read_date(Reader& in, Date& date) {
  unsigned year = 0;
  if (!in.digits(4, 4, year) || !in.accept('-') || !in.digits(2, 2, date.month) ||
      !in.accept('-') || !in.digits(2, 2, date.day)) {
    return false;
  }
  date.year = static_cast<int>(year);
  // Zero and partly zero dates are no calendar dates; they stay text.
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
}

bool read_clock(Reader& in, unsigned& minute, unsigned& second, unsigned& microsecond) {
  return in.accept(':') && in.digits(2, 2, minute) && minute < 60 && in.accept(':') &&
         in.digits(2, 2, second) && second < 60 && in.fraction(microsecond);
}

Value as_text(std::string_view text) {
  return std::string(text);
}

Value as_bytes(std::string_view text) {
  return Bytes{std::string(text)};
}

Value as_decimal(std::string_view text) {
  return Decimal{std::string(text)};
}

template <typename Number>
Value as_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return as_text(text);
  return value;
}

Value as_date(std::string_view text) {
  Reader in(text);
  Date date;
  if (!read_date(in, date) || !in.at_end()) return as_text(text);
  return date;
}

Value as_date_time(std::string_view text) {
  Reader in(text);
  DateTime value;
  if (!read_date(in, value.date) || !in.accept(' ') || !in.digits(2, 2, value.hour) ||
      value.hour > 23 || !read_clock(in, value.minute, value.second, value.microsecond) ||
      !in.at_end()) {
    return as_text(text);
  }
  return value;
}

Value as_time(std::string_view text) {
  Reader in(text);
  Time value;
  value.negative = in.accept('-');
  if (!in.digits(1, 9, value.hours) ||
      !read_clock(in, value.minute, value.second, value.microsecond) || !in.at_end()) {
    return as_text(text);
  }
  return value;
}

constexpr FieldConverter as_signed = as_number<std::int64_t>;
constexpr FieldConverter as_unsigned = as_number<std::uint64_t>;
constexpr FieldConverter as_double = as_number<double>;

struct TypeRule {
  enum_field_types type;
  FieldConverter convert;
  FieldConverter convert_unsigned;  // for a column with UNSIGNED_FLAG
};

constexpr TypeRule type_rules[] = {
    {MYSQL_TYPE_TINY, as_signed, as_unsigned},
    {MYSQL_TYPE_SHORT, as_signed, as_unsigned},
    {MYSQL_TYPE_INT24, as_signed, as_unsigned},
    {MYSQL_TYPE_LONG, as_signed, as_unsigned},
    {MYSQL_TYPE_LONGLONG, as_signed, as_unsigned},
    {MYSQL_TYPE_YEAR, as_signed, as_signed},
    {MYSQL_TYPE_DECIMAL, as_decimal, as_decimal},
    {MYSQL_TYPE_NEWDECIMAL, as_decimal, as_decimal},
    {MYSQL_TYPE_FLOAT, as_double, as_double},
    {MYSQL_TYPE_DOUBLE, as_double, as_double},
    {MYSQL_TYPE_DATE, as_date, as_date},
    {MYSQL_TYPE_NEWDATE, as_date, as_date},
    {MYSQL_TYPE_DATETIME, as_date_time, as_date_time},
    {MYSQL_TYPE_DATETIME2, as_date_time, as_date_time},
    {MYSQL_TYPE_TIMESTAMP, as_date_time, as_date_time},
    {MYSQL_TYPE_TIMESTAMP2, as_date_time, as_date_time},
    {MYSQL_TYPE_TIME, as_time, as_time},
    {MYSQL_TYPE_TIME2, as_time, as_time},
    {MYSQL_TYPE_BIT, as_bytes, as_bytes},
    // MySQL's JSON type may come in the binary character set, yet it is text.
    {MYSQL_TYPE_JSON, as_text, as_text},
};

}  // namespace

FieldConverter converter_for(int field_type, unsigned flags, unsigned charset_number) {
  for (const auto& rule : type_rules) {
    if (rule.type == field_type) {
      return (flags & UNSIGNED_FLAG) ? rule.convert_unsigned : rule.convert;
    }
  }
  // Strings, blobs, ENUM, SET, GEOMETRY: the character set tells bytes from text.
  return charset_number == binary_charset ? as_bytes : as_text;
}

bool gives_numbers(FieldConverter convert) {
  return convert == as_signed || convert == as_unsigned || convert == as_decimal ||
         convert == as_double;
}

}  // namespace varnock::connectors
