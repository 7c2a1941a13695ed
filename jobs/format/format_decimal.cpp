#include "jobs/format/format_decimal.h"

#include <algorithm>

#include "jobs/format/number_layout.h"
#include "util/utf8.h"

namespace varnock::jobs::format {
namespace {

bool all_zeros(const std::string& s, std::size_t from) {
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())), s.end(),
                     [](char c) { return c == '0'; });
}

DecimalNumber make(bool negative, std::string coefficient, std::int64_t exponent) {
  std::size_t lead = 0;
  while (lead + 1 < coefficient.size() && coefficient[lead] == '0') ++lead;
  coefficient.erase(0, lead);
  return {negative, std::move(coefficient), exponent};
}

// Adds one to a string of decimal digits.
std::string increment(std::string digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return digits;
    }
    *it = '0';
  }
  return "1" + digits;
}

// The value with exponent `exponent`, rounding half to even when digits are lost.
DecimalNumber rescale(const DecimalNumber& d, std::int64_t exponent) {
  if (d.coefficient == "0") return {d.negative, "0", exponent};
  if (d.exponent >= exponent) {
    return {d.negative,
            d.coefficient + std::string(static_cast<std::size_t>(d.exponent - exponent), '0'),
            exponent};
  }
  std::string coefficient = d.coefficient;
  std::int64_t keep =
      static_cast<std::int64_t>(coefficient.size()) + d.exponent - exponent;  // digits kept
  if (keep < 0) {
    // Far below the last kept digit: rounds to zero, like any digit below one half.
    coefficient = "1";
    keep = 0;
  }
  const auto k = static_cast<std::size_t>(keep);
  const bool exact_half = coefficient[k] == '5' && all_zeros(coefficient, k + 1);
  bool up;
  if (exact_half) {
    up = !(k == 0 || (coefficient[k - 1] - '0') % 2 == 0);
  } else {
    up = coefficient[k] >= '5';
  }
  std::string kept = coefficient.substr(0, k);
  if (kept.empty()) kept = "0";
  if (up) kept = increment(std::move(kept));
  return make(d.negative, std::move(kept), exponent);
}

std::int64_t adjusted(const DecimalNumber& d) {
  return d.exponent + static_cast<std::int64_t>(d.coefficient.size()) - 1;
}

// Rounds to `places` significant digits.
DecimalNumber round_significant(const DecimalNumber& d, std::int64_t places) {
  if (d.coefficient == "0") return d;
  DecimalNumber r = rescale(d, adjusted(d) + 1 - places);
  if (adjusted(r) != adjusted(d)) r = rescale(r, adjusted(r) + 1 - places);
  return r;
}

bool is_decimal_type(char32_t type) {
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

std::optional<DecimalNumber> parse_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto dot = text.find('.');
  const std::string_view int_part = text.substr(0, dot);
  const std::string_view frac_part =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto digits_only = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (int_part.size() + frac_part.size() == 0 || !digits_only(int_part) ||
      !digits_only(frac_part)) {
    return std::nullopt;
  }
  std::string coefficient(int_part);
  coefficient += frac_part;
  return make(negative, std::move(coefficient), -static_cast<std::int64_t>(frac_part.size()));
}

bool format_decimal(std::string& out, const DecimalNumber& number, const FormatSpec& spec) {
  if (!is_decimal_type(spec.type)) return false;
  // The decimal module's spec reading is stricter than float's: a "0" flag excludes an
  // alignment, and the width may not start with a zero.
  if ((spec.zero_pad && spec.align != 0) || spec.width_leading_zero) return false;
  const bool digits_as_given = spec.type == 0 && !spec.precision;
  char type = spec.type == 0 ? 'G' : static_cast<char>(spec.type);
  const bool locale_type = type == 'n';
  if (locale_type) type = 'g';
  std::optional<std::int64_t> precision;
  if (spec.precision) precision = static_cast<std::int64_t>(*spec.precision);
  if (precision == 0 && (type == 'g' || type == 'G')) precision = 1;

  DecimalNumber d = number;
  if (type == '%') d.exponent += 2;
  if (precision) {
    if (type == 'e' || type == 'E') {
      d = round_significant(d, *precision + 1);
    } else if (type == 'f' || type == 'F' || type == '%') {
      d = rescale(d, -*precision);
    } else if (static_cast<std::int64_t>(d.coefficient.size()) > *precision) {
      d = round_significant(d, *precision);
    }
  }
  const bool zero = d.coefficient == "0";
  const bool fixed_type = type == 'f' || type == 'F' || type == '%';
  if (zero && d.exponent > 0 && fixed_type) d = rescale(d, 0);
  const bool negative = d.negative && !(zero && spec.no_neg_zero);

  const auto length = static_cast<std::int64_t>(d.coefficient.size());
  const std::int64_t left_digits = d.exponent + length;
  std::int64_t dot_place;
  if (digits_as_given || fixed_type) {
    dot_place = left_digits;
  } else if (type == 'e' || type == 'E') {
    dot_place = zero && precision ? 1 - *precision : 1;
  } else {
    dot_place = d.exponent <= 0 && left_digits > -6 ? left_digits : 1;
  }
  std::string int_part, frac_part;
  if (dot_place < 0) {
    int_part = "0";
    frac_part = std::string(static_cast<std::size_t>(-dot_place), '0') + d.coefficient;
  } else if (dot_place > length) {
    int_part = d.coefficient + std::string(static_cast<std::size_t>(dot_place - length), '0');
  } else {
    int_part = d.coefficient.substr(0, static_cast<std::size_t>(dot_place));
    if (int_part.empty()) int_part = "0";
    frac_part = d.coefficient.substr(static_cast<std::size_t>(dot_place));
  }
  const std::int64_t exponent = left_digits - dot_place;

  std::string sign;
  if (negative) {
    sign = "-";
  } else if (spec.sign == '+' || spec.sign == ' ') {
    sign = std::string(1, spec.sign);
  }
  std::string tail;
  if (!frac_part.empty() || spec.alternate) tail = "." + frac_part;
  if (exponent != 0 || type == 'e' || type == 'E') {
    tail += (type == 'E' || type == 'G') ? 'E' : 'e';
    tail += exponent < 0 ? '-' : '+';
    tail += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  if (type == '%') tail += '%';

  std::ptrdiff_t min_width = 0;
  if (spec.zero_pad) {
    min_width = static_cast<std::ptrdiff_t>(spec.width.value_or(0)) -
                static_cast<std::ptrdiff_t>(tail.size() + sign.size());
  }
  Grouping grouping;
  if (!locale_type) grouping.separator = spec.grouping;
  // Grouping with no separator still zero-fills to the minimum width.
  std::string body;
  {
    NumberParts parts;
    parts.digits = int_part;
    FormatSpec bare;  // only the digits, grouped; sign and padding are laid out below
    bare.width = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, min_width));
    Layout zero_fill{U'0', '='};
    write_number(body, parts, bare, zero_fill, grouping, false);
  }
  body += tail;

  Layout layout;
  layout.fill = spec.has_fill ? spec.fill : U' ';
  layout.align = spec.align != 0 ? spec.align : '>';
  const std::size_t used = sign.size() + util::count_code_points(body);
  const std::size_t width = spec.width.value_or(0);
  const std::size_t padding = width > used ? width - used : 0;
  std::size_t left = 0, inner = 0;
  switch (layout.align) {
    case '<':
      break;
    case '=':
      inner = padding;
      break;
    case '^':
      left = padding / 2;
      break;
    default:
      left = padding;
      break;
  }
  append_fill(out, layout.fill, left);
  out += sign;
  append_fill(out, layout.fill, inner);
  out += body;
  append_fill(out, layout.fill, padding - left - inner);
  return true;
}

}  // namespace varnock::jobs::format
