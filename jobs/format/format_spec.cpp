/*
 * Reads a format spec from left to right in one pass, with optional parts in a fixed order: fill
 * and alignment, sign, "z", "#", "0", width, grouping, precision, type. A part that is absent
 * leaves the position where it is, so a misplaced character ends up as surplus text and fails.
 * Whether the options suit a value is mostly left to the formatters.
 */
#include "jobs/format/format_spec.h"

#include <unicode/uchar.h>

#include <string>

#include "jobs/format/limits.h"
#include "util/utf8.h"

namespace varnock::jobs::format {
namespace {

bool is_align(char32_t c) {
  return c == U'<' || c == U'>' || c == U'^' || c == U'=';
}

// Any Unicode decimal digit counts, as in Python.
int digit_value(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  // Beyond 0 to 9 ASCII has no digits, which saves the Unicode lookup.
  if (c < 0x80) return -1;
  const auto cp = static_cast<UChar32>(c);
  if (u_charType(cp) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(cp);
}

struct Number {
  std::size_t value = 0;
  std::size_t digits = 0;
  bool leading_zero = false;
  bool too_big = false;
};

Number read_number(const std::u32string& s, std::size_t& pos) {
  Number n;
  while (pos < s.size()) {
    const int d = digit_value(s[pos]);
    if (d < 0) break;
    if (n.digits == 0) n.leading_zero = d == 0;
    // Saturate: anything past the limit fails anyway.
    if (n.value > MAX_FIELD_WIDTH) {
      n.too_big = true;
    } else {
      n.value = n.value * 10 + static_cast<std::size_t>(d);
    }
    ++n.digits;
    ++pos;
  }
  // The loop tests the limit ahead of a further digit, so the last one needs this check.
  if (n.value > MAX_FIELD_WIDTH) n.too_big = true;
  return n;
}

bool grouping_suits_type(char grouping, char32_t type) {
  switch (type) {
    case 0:
    case U'd':
    case U'e':
    case U'f':
    case U'g':
    case U'E':
    case U'G':
    case U'%':
    case U'F':
      return true;
    case U'b':
    case U'o':
    case U'x':
    case U'X':
      return grouping == '_';
    default:
      return false;
  }
}

}  // namespace

std::optional<FormatSpec> parse_format_spec(std::string_view text) {
  FormatSpec spec;
  if (text.empty()) {
    spec.is_empty = true;
    return spec;
  }
  const std::u32string s = util::decode_utf8(text);
  std::size_t pos = 0;
  const std::size_t end = s.size();

  // The second character is tested first, so an alignment character can itself be the fill: "=^10"
  // centres with "=".
  if (end - pos >= 2 && is_align(s[pos + 1])) {
    spec.fill = s[pos];
    spec.has_fill = true;
    spec.align = static_cast<char>(s[pos + 1]);
    pos += 2;
  } else if (end - pos >= 1 && is_align(s[pos])) {
    spec.align = static_cast<char>(s[pos]);
    ++pos;
  }
  if (pos < end && (s[pos] == U'+' || s[pos] == U'-' || s[pos] == U' ')) {
    spec.sign = static_cast<char>(s[pos++]);
  }
  if (pos < end && s[pos] == U'z') {
    spec.no_neg_zero = true;
    ++pos;
  }
  if (pos < end && s[pos] == U'#') {
    spec.alternate = true;
    ++pos;
  }
  // After an explicit fill a "0" belongs to the width: "*<05" has width 5 with a leading zero,
  // while "<05" sets zero_pad and width 5.
  if (!spec.has_fill && pos < end && s[pos] == U'0') {
    spec.zero_pad = true;
    ++pos;
  }
  const Number width = read_number(s, pos);
  if (width.too_big) return std::nullopt;
  if (width.digits > 0) {
    spec.width = width.value;
    spec.width_leading_zero = width.leading_zero;
  }
  if (pos < end && s[pos] == U',') {
    spec.grouping = ',';
    ++pos;
  }
  if (pos < end && s[pos] == U'_') {
    if (spec.grouping != 0) return std::nullopt;
    spec.grouping = '_';
    ++pos;
  }
  if (pos < end && s[pos] == U',') return std::nullopt;  // "_," is as wrong as ",_"
  if (pos < end && s[pos] == U'.') {
    ++pos;
    const Number precision = read_number(s, pos);
    if (precision.digits == 0 || precision.too_big) return std::nullopt;
    spec.precision = precision.value;
  }
  if (end - pos > 1) return std::nullopt;
  // Taken as it is; an unknown type without grouping passes here and is refused by the formatter.
  if (end - pos == 1) spec.type = s[pos];
  if (spec.grouping != 0 && !grouping_suits_type(spec.grouping, spec.type)) return std::nullopt;
  return spec;
}

bool takes_floating_type(char32_t type) {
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

}  // namespace varnock::jobs::format
