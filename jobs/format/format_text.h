// Text under a format spec: fill, alignment, width and precision (the most characters written),
// all counted in code points.
#pragma once

#include <string>
#include <string_view>

#include "jobs/format/format_spec.h"

namespace varnock::jobs::format {

// False when the format spec does not suit text: a numeric type, a sign, "z", "#", "=" or a
// grouping.
bool format_text(std::string& out, std::string_view text, const FormatSpec& spec);

// The number of code points of well-formed UTF-8 (in malformed text, the bytes that are no
// continuation bytes).
std::size_t code_points(std::string_view text);

// The byte length of the first `count` code points of `text` (all of it when shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t count);

}  // namespace varnock::jobs::format
