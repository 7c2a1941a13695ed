// Reading a whole number from text the way the program's settings and time tokens are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnock::util {

// Optional white space, an optional "+" or "-", one or more decimal digits of any script (a single
// "_" may stand between two digits), optional white space. Returns nothing for any other text and
// for a value outside the 64-bit range.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

}  // namespace varnock::util
