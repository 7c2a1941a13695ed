// Floating numbers in Python's float formatting: correctly rounded digits, the types "e", "E",
// "f", "F", "g", "G", "n" and "%", and the shortest text that reads back the same value.
#pragma once

#include <string>

#include "jobs/format/format_spec.h"

namespace varnock::jobs::format {

// The plain text: the shortest digits that read back the same double, in fixed notation from
// 1e-4 up to 1e16 and with an exponent outside ("1e+16", "1.5e-07"), without a trailing ".0"
// (an integral value reads "123", as in a MySQL client); "inf", "-inf", "nan".
std::string shortest_double_text(double value);

// Appends `value` formatted with `spec`; false when the format spec does not suit a floating
// number. A spec without type and precision writes the plain text, laid out.
bool format_double(std::string& out, double value, const FormatSpec& spec);

}  // namespace varnock::jobs::format
