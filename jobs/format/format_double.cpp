#include "jobs/format/format_double.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "jobs/format/number_layout.h"

namespace varnock::jobs::format {
namespace {

// Correctly rounded decimal digits of a finite double, without trailing zeros ("0" for zero), and
// the position of the decimal point relative to them: value = 0.DIGITS * 10^point.
struct Digits {
  std::string digits;
  int point = 1;
};

enum class Mode { shortest, significant, fixed };

Digits to_digits(double magnitude, Mode mode, int precision) {
  // Room for 309 integer digits, the point, the requested digits and an exponent.
  std::string buf(static_cast<std::size_t>(precision) + 400, '\0');
  char* first = buf.data();
  char* last = buf.data() + buf.size();
  std::to_chars_result r{};
  switch (mode) {
    case Mode::shortest:
      r = std::to_chars(first, last, magnitude, std::chars_format::scientific);
      break;
    case Mode::significant:
      r = std::to_chars(first, last, magnitude, std::chars_format::scientific, precision - 1);
      break;
    case Mode::fixed:
      r = std::to_chars(first, last, magnitude, std::chars_format::fixed, precision);
      break;
  }
  const std::string_view text(first, static_cast<std::size_t>(r.ptr - first));
  Digits d;
  if (mode == Mode::fixed) {
    // "123.4500" or "0.0012": integer digits, then fraction digits.
    const auto dot = text.find('.');
    const std::string_view int_part = text.substr(0, dot);
    std::string all(int_part);
    if (dot != std::string_view::npos) all += text.substr(dot + 1);
    int point = static_cast<int>(int_part.size());
    std::size_t lead = 0;
    while (lead + 1 < all.size() && all[lead] == '0') ++lead;
    d.digits = all.substr(lead);
    d.point = point - static_cast<int>(lead);
  } else {
    // "d.ddde+XX"
    const auto e = text.find('e');
    std::string mantissa(text.substr(0, e));
    if (mantissa.size() > 1 && mantissa[1] == '.') mantissa.erase(1, 1);
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    d.digits = std::move(mantissa);
    d.point = exponent + 1;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits == "0") d.point = 1;
  return d;
}

struct ShortFlags {
  bool add_dot_0 = false;
  bool alternate = false;
  bool no_neg_zero = false;
  bool upper = false;
};

// Python's format_float_short: `code` is 'e', 'f', 'g' or 'r' (shortest).
std::string float_short(double value, char code, int precision, const ShortFlags& flags) {
  std::string out;
  if (std::isnan(value)) return flags.upper ? "NAN" : "nan";
  const bool negative = std::signbit(value);
  if (std::isinf(value)) {
    if (negative) out += '-';
    out += flags.upper ? "INF" : "inf";
    return out;
  }
  Digits d;
  switch (code) {
    case 'e':
      d = to_digits(std::fabs(value), Mode::significant, precision + 1);
      break;
    case 'f':
      d = to_digits(std::fabs(value), Mode::fixed, precision);
      break;
    case 'g':
      d = to_digits(std::fabs(value), Mode::significant, precision == 0 ? 1 : precision);
      if (precision == 0) precision = 1;
      break;
    default:
      d = to_digits(std::fabs(value), Mode::shortest, 0);
      break;
  }
  const auto digits_len = static_cast<long>(d.digits.size());
  long point = d.point;
  bool use_exp = false;
  long vdigits_end = digits_len;
  switch (code) {
    case 'e':
      use_exp = true;
      vdigits_end = precision + 1;
      break;
    case 'f':
      vdigits_end = point + precision;
      break;
    case 'g':
      if (point <= -4 || point > (flags.add_dot_0 ? precision - 1 : precision)) use_exp = true;
      if (flags.alternate) vdigits_end = precision;
      break;
    default:
      if (point <= -4 || point > 16) use_exp = true;
      break;
  }
  long exponent = 0;
  if (use_exp) {
    exponent = point - 1;
    point = 1;
  }
  const long vdigits_start = point <= 0 ? point - 1 : 0;
  if (!use_exp && flags.add_dot_0) {
    vdigits_end = vdigits_end > point ? vdigits_end : point + 1;
  } else {
    vdigits_end = vdigits_end > point ? vdigits_end : point;
  }

  const bool zero = d.digits == "0";
  if (negative && !(flags.no_neg_zero && zero)) out += '-';
  if (point <= 0) {
    out.append(static_cast<std::size_t>(point - vdigits_start), '0');
    out += '.';
    out.append(static_cast<std::size_t>(-point), '0');
  } else {
    out.append(static_cast<std::size_t>(-vdigits_start), '0');
  }
  if (0 < point && point <= digits_len) {
    out.append(d.digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(point), std::string::npos);
  } else {
    out += d.digits;
  }
  if (digits_len < point) {
    out.append(static_cast<std::size_t>(point - digits_len), '0');
    out += '.';
    out.append(static_cast<std::size_t>(vdigits_end - point), '0');
  } else {
    out.append(static_cast<std::size_t>(vdigits_end - digits_len), '0');
  }
  if (out.back() == '.' && !flags.alternate) out.pop_back();
  if (use_exp) {
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%c%+.02ld", flags.upper ? 'E' : 'e', exponent);
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool is_float_type(char32_t type) {
  switch (type) {
    case 0:
    case U'e':
    case U'E':
    case U'f':
    case U'F':
    case U'g':
    case U'G':
    case U'n':
    case U'%':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string shortest_double_text(double value) {
  return float_short(value, 'r', 0, {});
}

bool format_double(std::string& out, double value, const FormatSpec& spec) {
  if (!is_float_type(spec.type)) return false;
  ShortFlags flags;
  flags.alternate = spec.alternate;
  flags.no_neg_zero = spec.no_neg_zero;
  char code = 'r';
  int precision = -1;
  if (spec.precision) precision = static_cast<int>(*spec.precision);
  bool percent = false;
  int default_precision = 6;
  switch (spec.type) {
    case 0:
      // With a precision: like "g", keeping at least one digit after the point. Without: the
      // plain text.
      if (precision >= 0) flags.add_dot_0 = true;
      code = 'r';
      default_precision = 0;
      break;
    case U'e':
    case U'E':
      code = 'e';
      break;
    case U'f':
    case U'F':
      code = 'f';
      break;
    case U'%':
      code = 'f';
      value *= 100;
      percent = true;
      break;
    default:  // g, G, n
      code = 'g';
      break;
  }
  flags.upper = spec.type == U'E' || spec.type == U'F' || spec.type == U'G';
  if (precision < 0) {
    precision = default_precision;
  } else if (code == 'r') {
    code = 'g';
  }
  std::string text = float_short(value, code, precision, flags);
  if (percent) text += '%';

  NumberParts parts;
  std::string_view rest(text);
  if (!rest.empty() && rest.front() == '-') {
    parts.negative = true;
    rest.remove_prefix(1);
  }
  std::size_t n = 0;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
  parts.digits = rest.substr(0, n);
  rest.remove_prefix(n);
  if (!rest.empty() && rest.front() == '.') {
    parts.has_decimal = true;
    rest.remove_prefix(1);
  }
  parts.remainder = rest;
  write_number(out, parts, spec, resolve_layout(spec, true), grouping_for(spec), false);
  return true;
}

}  // namespace varnock::jobs::format
