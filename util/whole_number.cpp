#include "util/whole_number.h"

#include <unicode/uchar.h>

#include <limits>

#include "util/text.h"
#include "util/utf8.h"

namespace varnock::util {

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
  const std::u32string cps = decode_utf8(text);
  std::size_t i = 0;
  const std::size_t n = cps.size();
  while (i < n && is_white_space(cps[i])) ++i;
  bool negative = false;
  if (i < n && (cps[i] == U'+' || cps[i] == U'-')) {
    negative = cps[i] == U'-';
    ++i;
  }
  // Accumulate the magnitude as unsigned so that the minimum value still fits.
  std::uint64_t magnitude = 0;
  bool any_digit = false;
  bool overflow = false;
  bool last_was_digit = false;
  for (; i < n; ++i) {
    const char32_t cp = cps[i];
    if (cp == U'_') {
      // A single underscore, and only between two digits.
      if (!last_was_digit || i + 1 >= n || u_charDigitValue(static_cast<UChar32>(cps[i + 1])) < 0 ||
          u_charType(static_cast<UChar32>(cps[i + 1])) != U_DECIMAL_DIGIT_NUMBER) {
        return std::nullopt;
      }
      last_was_digit = false;
      continue;
    }
    if (u_charType(static_cast<UChar32>(cp)) != U_DECIMAL_DIGIT_NUMBER) break;
    const int digit = u_charDigitValue(static_cast<UChar32>(cp));
    if (digit < 0) return std::nullopt;
    if (magnitude >
        (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(digit)) / 10) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + static_cast<unsigned>(digit);
    }
    any_digit = true;
    last_was_digit = true;
  }
  if (!any_digit) return std::nullopt;
  while (i < n && is_white_space(cps[i])) ++i;
  if (i != n || overflow) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    if (magnitude == kMax + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace varnock::util
