// One value under one spec, and the parts and elements that field accessors select.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "connectors/value.h"
#include "jobs/format/date_pattern.h"
#include "jobs/format/format_spec.h"

namespace varnock::jobs::format {

// A spec as written after ":" in a placeholder: dates and date-times read the text as a date
// pattern, every other kind reads the format spec.
struct Spec {
  std::string text;
  std::optional<FormatSpec> parsed;  // nothing when the text is no valid format spec
  std::optional<DatePattern> date;   // the text read as a date pattern, when asked for
};
// `reused`: the format spec will format many values, so its date pattern is read once now.
Spec make_spec(std::string text, bool reused);

// Appends `value` under `spec`; an empty spec writes the plain text form. False when the format
// spec does not suit the value. NULL counts as the empty text.
bool format_value(std::string& out, const Value& value, const Spec& spec);

// The named part of a value: year, month and day of a date; also hour, minute, second and
// microsecond of a date-time and of a time (a time's parts are its magnitudes). Nothing for any
// other name or kind.
std::optional<Value> value_part(const Value& value, std::string_view name);

// The element at `index`: the character of a text (counting code points) or the byte of a byte
// string, as a whole number. Nothing past the end or for other kinds.
std::optional<Value> value_element(const Value& value, std::size_t index);

}  // namespace varnock::jobs::format
