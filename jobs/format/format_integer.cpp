/*
 * Formats a sign and a 64-bit magnitude. Floating types are handed to format_double and "c" writes
 * one character; plain decimal output takes a short path through write_padded, and the other cases
 * convert the digits to a base and go through write_number. Unsuitable specs are refused before
 * anything is appended.
 */
#include "jobs/format/format_integer.h"

#include <charconv>
#include <string_view>

#include "jobs/format/format_double.h"
#include "jobs/format/number_layout.h"
#include "util/utf8.h"

namespace varnock::jobs::format {
namespace {

struct Base {
  int radix;
  std::string_view prefix;
};

std::optional<Base> base_for(char32_t type) {
  switch (type) {
    case 0:
    case U'd':
    case U'n':
      return Base{10, ""};
    case U'b':
      return Base{2, "0b"};
    case U'o':
      return Base{8, "0o"};
    case U'x':
    case U'X':
      return Base{16, "0x"};
    default:
      return std::nullopt;
  }
}

// "n" is missing although format_double takes it: for whole numbers base_for handles it, with
// exact digits.
bool is_float_type(char32_t type) {
  switch (type) {
    case U'e':
    case U'E':
    case U'f':
    case U'F':
    case U'g':
    case U'G':
    case U'%':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool format_integer(std::string& out, bool negative, std::uint64_t magnitude,
                    const FormatSpec& spec) {
  if (is_float_type(spec.type)) {
    // Above 2^53 not every whole number has a double: 9007199254740993 becomes 9007199254740992.
    const auto as_double = static_cast<double>(magnitude);
    return format_double(out, negative ? -as_double : as_double, spec);
  }
  // Must follow the floating types, which do accept a precision and "z".
  if (spec.precision || spec.no_neg_zero) return false;
  const Layout layout = resolve_layout(spec, true);

  if (spec.type == U'c') {
    if (spec.sign != 0 || spec.alternate) return false;
    // A character that UTF-8 can carry: no surrogate halves.
    if (negative || magnitude > 0x10FFFF || (magnitude >= 0xD800 && magnitude <= 0xDFFF)) {
      return false;
    }
    std::string character;
    util::append_utf8(character, static_cast<char32_t>(magnitude));
    NumberParts parts;
    parts.remainder = character;
    write_number(out, parts, spec, layout, {}, false);
    return true;
  }

  if ((spec.type == 0 || spec.type == U'd') && spec.grouping == 0 && spec.sign == 0 &&
      !spec.alternate && layout.align != '=') {
    // Plain decimal digits, only padded: the usual case.
    char text[24];
    // Holds a sign and the 20 digits of the largest magnitude. "=" is kept out above because sign
    // and digits are joined here.
    char* p = text;
    if (negative && magnitude != 0) *p++ = '-';
    p = std::to_chars(p, text + sizeof text, magnitude).ptr;
    const auto length = static_cast<std::size_t>(p - text);
    write_padded(out, std::string_view(text, length), length, spec.width, layout);
    return true;
  }
  const auto base = base_for(spec.type);
  if (!base) return false;
  char digits[72];
  // Base 2 needs up to 64 digits. Letters come out in lower case, so write_number is told about
  // "X" separately.
  const auto r = std::to_chars(digits, digits + sizeof digits, magnitude, base->radix);
  NumberParts parts;
  parts.negative = negative && magnitude != 0;
  if (spec.alternate) parts.prefix = base->prefix;
  parts.digits = std::string_view(digits, static_cast<std::size_t>(r.ptr - digits));
  const Grouping grouping = spec.type == U'n' ? Grouping{} : grouping_for(spec);
  write_number(out, parts, spec, layout, grouping, spec.type == U'X');
  return true;
}

}  // namespace varnock::jobs::format
