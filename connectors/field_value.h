// How a column's text from the MySQL client becomes a result value.
#pragma once

#include <string_view>

#include "connectors/value.h"

namespace varnock::connectors {

// Turns the text of one non-NULL field into its value. A text that does not read as the column's
// kind (a zero date such as "0000-00-00") stays text, so nothing is lost.
using FieldConverter = Value (*)(std::string_view text);

// The converter for a column, from its field type, flags and character set number, chosen once
// per result: whole numbers (unsigned ones as unsigned), exact decimals, floating numbers, dates,
// date-times, times, years as whole numbers, and bytes for BIT and for any string or blob in the
// binary character set (63); everything else, JSON included, is text.
FieldConverter converter_for(int field_type, unsigned flags, unsigned charset_number);

// Whether `convert` is one of a numeric column (whole numbers, years, decimals, floating numbers):
// a chart draws such a column as a series.
bool gives_numbers(FieldConverter convert);

}  // namespace varnock::connectors
