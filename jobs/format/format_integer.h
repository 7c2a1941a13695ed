// Whole numbers (signed and unsigned 64-bit) in Python's int formatting: the types "b", "c",
// "d", "o", "x", "X", "n", and the floating types through the nearest double.
#pragma once

#include <cstdint>
#include <string>

#include "jobs/format/format_spec.h"

namespace varnock::jobs::format {

// Appends the number -magnitude (when `negative`) or magnitude; false when the format spec does not
// suit a whole number.
bool format_integer(std::string& out, bool negative, std::uint64_t magnitude,
                    const FormatSpec& spec);

}  // namespace varnock::jobs::format
