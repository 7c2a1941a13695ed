/*
 * Lays out numbers that are already split into sign, prefix, digits and remainder. The width taken
 * by everything but the digits is worked out first; with zero filling, what is left becomes the
 * least width of the digit run, otherwise the shortfall becomes padding on the left, inside or on
 * the right. The digit run is measured before it is written, so the measuring in the header and
 * the two ways of grouping here must agree on the length, or the padding comes out wrong.
 */
#include "jobs/format/number_layout.h"

#include <algorithm>
#include <cstring>

#include "jobs/format/format_text.h"
#include "util/utf8.h"

namespace varnock::jobs::format {
namespace {

char to_upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::size_t group_digits(std::string* out, std::string_view digits, std::ptrdiff_t min_width,
                         const Grouping& grouping, bool upper) {
  // Without a width the caller's value can be negative, which means the same as 0: nothing to
  // reach.
  min_width = std::max<std::ptrdiff_t>(0, min_width);
  if (grouping.separator != 0 && !upper && !digits.empty() &&
      min_width <= static_cast<std::ptrdiff_t>(digits.size())) {
    // No zero fill: the digits in groups, the first one possibly short.
    const std::size_t n = digits.size();
    // One separator goes before each group after the first. Seven digits in threes give 7 + 6 / 3
    // = 9, and three digits give 3 + 2 / 3 = 3. The n - 1 relies on the check for empty digits
    // above.
    const std::size_t count = n + (n - 1) / grouping.size;
    if (out) {
      // Seven digits leave a first group of 1, six leave 0, which stands for a full group. What
      // follows is then a multiple of the group size, so the inner loop never reads past the
      // digits.
      std::size_t first = n % grouping.size;
      if (first == 0) first = grouping.size;
      char local[96];
      std::string heap;
      if (count > sizeof local) heap.resize(count);
      char* const begin = count > sizeof local ? heap.data() : local;
      char* p = begin;
      for (std::size_t j = 0; j < first; ++j) *p++ = digits[j];
      for (std::size_t i = first; i < n; i += grouping.size) {
        *p++ = grouping.separator;
        for (std::size_t j = 0; j < grouping.size; ++j) *p++ = digits[i + j];
      }
      out->append(begin, count);
    }
    return count;
  }
  // The output may already hold text, so only what is appended from here on may be reversed.
  const std::size_t start = out ? out->size() : 0;
  std::size_t count = 0;
  auto remaining = static_cast<std::ptrdiff_t>(digits.size());
  // Writes the group backwards; the whole run is reversed at the end.
  auto take = [&](std::ptrdiff_t len, bool separator) {
    const std::ptrdiff_t zeros = std::max<std::ptrdiff_t>(0, len - remaining);
    const std::ptrdiff_t chars = std::max<std::ptrdiff_t>(0, std::min(remaining, len));
    count += static_cast<std::size_t>((separator ? 1 : 0) + zeros + chars);
    if (out) {
      if (separator) *out += grouping.separator;
      for (std::ptrdiff_t i = 0; i < chars; ++i) {
        const char c = digits[static_cast<std::size_t>(remaining - 1 - i)];
        *out += upper ? to_upper_ascii(c) : c;
      }
      // The zeros come after the digits here because the run is still backwards; reversing puts
      // them in front.
      out->append(static_cast<std::size_t>(zeros), '0');
    }
    remaining -= chars;
  };
  if (grouping.separator != 0) {
    const auto size = static_cast<std::ptrdiff_t>(grouping.size);
    bool separator = false;
    while (true) {
      // Digits "1234" with a least width of 8 in threes: the first pass takes "234" and leaves 5,
      // less 1 for the separator. The second takes "1" with two zeros and leaves 1, again less 1.
      // Digits and width are both used up, but the separator is already due, so the 1 in the
      // maximum forces a last zero: "0,001,234", nine characters. The result can thus be one wider
      // than asked.
      const std::ptrdiff_t len =
          std::min(size, std::max<std::ptrdiff_t>({remaining, min_width, 1}));
      take(len, separator);
      separator = true;
      min_width -= len;
      if (remaining <= 0 && min_width <= 0) break;
      // Pays for the separator that the next group will write.
      min_width -= 1;
    }
  } else {
    take(std::max<std::ptrdiff_t>({remaining, min_width, 1}), false);
  }
  if (out) std::reverse(out->begin() + static_cast<std::ptrdiff_t>(start), out->end());
  return count;
}

Grouping grouping_for(const FormatSpec& spec) {
  Grouping grouping;
  grouping.separator = spec.grouping;
  const bool power_of_two_base =
      spec.type == U'b' || spec.type == U'o' || spec.type == U'x' || spec.type == U'X';
  grouping.size = spec.grouping == '_' && power_of_two_base ? 4 : 3;
  return grouping;
}

// Encodes the fill once and repeats its bytes; `count` is in characters, so the reserve multiplies
// it by the encoded length.
void append_wide_fill(std::string& out, char32_t fill, std::size_t count) {
  std::string one;
  util::append_utf8(one, fill);
  out.reserve(out.size() + count * one.size());
  for (std::size_t i = 0; i < count; ++i) out += one;
}

void write_number(std::string& out, const NumberParts& parts, const FormatSpec& spec,
                  const Layout& layout, const Grouping& grouping, bool upper) {
  char sign = 0;
  if (parts.negative) {
    sign = '-';
  } else if (spec.sign == '+' || spec.sign == ' ') {
    sign = spec.sign;
  }
  // No width becomes -1, which keeps the padding below negative and so switches it off.
  const std::ptrdiff_t width = spec.width ? static_cast<std::ptrdiff_t>(*spec.width) : -1;
  // The remainder is counted in code points since the character of type "c" may take several
  // bytes.
  const std::ptrdiff_t non_digits =
      (sign != 0 ? 1 : 0) + static_cast<std::ptrdiff_t>(parts.prefix.size()) +
      (parts.has_decimal ? 1 : 0) + static_cast<std::ptrdiff_t>(code_points(parts.remainder));
  // Zero filling is done by the digits themselves so that separators also run through the zeros.
  // For -42 in width 6 one place goes to the sign, the digits must fill 5, and the result is
  // "-00042" with no padding left.
  const std::ptrdiff_t min_width =
      layout.fill == U'0' && layout.align == '=' ? width - non_digits : 0;
  // Digits are written as they are unless grouping or zero filling changes them.
  const bool plain_digits =
      grouping.separator == 0 && min_width <= static_cast<std::ptrdiff_t>(parts.digits.size());
  std::size_t grouped_size = parts.digits.size();
  if (!plain_digits && !parts.digits.empty()) {
    grouped_size = grouped_length(parts.digits, min_width, grouping);
  }
  const std::ptrdiff_t padding = width - (non_digits + static_cast<std::ptrdiff_t>(grouped_size));
  std::size_t left = 0, inner = 0, right = 0;
  if (padding > 0) {
    const auto n = static_cast<std::size_t>(padding);
    switch (layout.align) {
      case '<':
        right = n;
        break;
      case '^':
        // An odd count puts the extra fill on the right: 5 splits into 2 and 3.
        left = n / 2;
        right = n - left;
        break;
      case '=':
        inner = n;
        break;
      default:
        left = n;
        break;
    }
  }
  append_fill(out, layout.fill, left);
  if (sign != 0) out += sign;
  if (!upper) {
    out += parts.prefix;
  } else {
    for (char c : parts.prefix) out += to_upper_ascii(c);
  }
  // Inner fill stands after both sign and prefix, as in "-0x**ff".
  append_fill(out, layout.fill, inner);
  if (parts.digits.empty()) {
    // The character of type "c" has no digits.
  } else if (plain_digits && !upper) {
    out += parts.digits;
  } else if (plain_digits) {
    for (char c : parts.digits) out += to_upper_ascii(c);
  } else {
    group_digits(&out, parts.digits, min_width, grouping, upper);
  }
  if (parts.has_decimal) out += '.';
  if (!parts.remainder.empty()) out += parts.remainder;
  append_fill(out, layout.fill, right);
}

}  // namespace varnock::jobs::format
