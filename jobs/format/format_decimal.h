// Exact decimals formatted from their digits, never through double, the way Python's decimal
// module formats them: ties round to even ("{v:.2f}" of 2.675 gives 2.68, of 2.665 gives 2.66),
// the general types keep the digits' own trailing zeros, and an exponent has no zero padding
// ("1.2E+3"). "#" and "_" are accepted as in the reference implementation (_pydecimal). One
// choice of ours: a spec without type and precision writes the server's digits as they are (never
// in exponent form), only laid out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/format/format_spec.h"

namespace varnock::jobs::format {

struct DecimalNumber {
  bool negative = false;
  std::string coefficient;    // digits without leading zeros; "0" for zero
  std::int64_t exponent = 0;  // value = coefficient * 10^exponent
};

// Reads "[+-]digits[.digits]" or "[+-].digits" (a MySQL DECIMAL as the server sends it).
std::optional<DecimalNumber> parse_decimal(std::string_view text);

// Appends the decimal written as `text` formatted with `spec`; false when the format spec does not
// suit a decimal or the text is no decimal.
bool format_decimal(std::string& out, std::string_view text, const FormatSpec& spec);

}  // namespace varnock::jobs::format
