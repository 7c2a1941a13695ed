// Laying out a number that has been turned into digits: sign, base prefix, padding between sign
// and digits, grouping (which also zero-fills to the width when the fill is "0" with "="
// alignment), decimal point and the rest, then padding to the width. Mirrors Python's rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/format/format_spec.h"

namespace varnock::jobs::format {

struct NumberParts {
  bool negative = false;
  std::string_view prefix;     // "0x", "0b", "0o" (alternate form), written as given
  std::string_view digits;     // ASCII, grouped
  bool has_decimal = false;    // a "." between digits and remainder
  std::string_view remainder;  // fraction, exponent, "%", or the character of type "c"
};

struct Grouping {
  char separator = 0;  // 0: none
  std::size_t size = 3;
};
Grouping grouping_for(const FormatSpec& spec);

// Python's thousands grouping, right to left: groups of `grouping.size` digits; while
// `min_width` is not reached, leading zeros are added (as whole groups, with separators), and a
// group never starts with a separator. Appends the grouped digits to `out` when given and
// returns their count.
std::size_t group_digits(std::string* out, std::string_view digits, std::ptrdiff_t min_width,
                         const Grouping& grouping, bool upper);

// The length group_digits gives, without writing.
inline std::size_t grouped_length(std::string_view digits, std::ptrdiff_t min_width,
                                  const Grouping& grouping) {
  const std::size_t n = digits.size();
  if (n > 0 && min_width <= static_cast<std::ptrdiff_t>(n)) {
    return grouping.separator == 0 ? n : n + (n - 1) / grouping.size;
  }
  return group_digits(nullptr, digits, min_width, grouping, false);
}

// Appends the laid-out number to `out`. `upper` turns prefix and digits to upper case (type "X").
void write_number(std::string& out, const NumberParts& parts, const FormatSpec& spec,
                  const Layout& layout, const Grouping& grouping, bool upper);

// Appends `fill` `count` times.
void append_wide_fill(std::string& out, char32_t fill, std::size_t count);
inline void append_fill(std::string& out, char32_t fill, std::size_t count) {
  if (count == 0) return;
  if (fill < 0x80) {
    out.append(count, static_cast<char>(fill));
  } else {
    append_wide_fill(out, fill, count);
  }
}

// Pads an already formatted text of `length` code points to the width with the layout's
// alignment ("=" counts as left). Writes the left padding, the text and the right padding.
inline void write_padded(std::string& out, std::string_view text, std::size_t length,
                         std::optional<std::size_t> width, const Layout& layout) {
  const std::size_t padding = width && *width > length ? *width - length : 0;
  std::size_t left = 0;
  if (layout.align == '>') {
    left = padding;
  } else if (layout.align == '^') {
    left = padding / 2;
  }
  append_fill(out, layout.fill, left);
  out += text;
  append_fill(out, layout.fill, padding - left);
}

}  // namespace varnock::jobs::format
