// Rendering a job's message template with the rows of its query.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "connectors/value.h"

namespace varnock::jobs {

// The message text: the template's first line as header, then the body filled once per row; a row
// whose fill fails becomes its row dump. Nothing when `rows` is empty. Never throws.
std::optional<std::string> _render_message(std::string_view tmpl, const Rows& rows);

// The plain text form of a value, as in a MySQL client: decimals as the server's digits, doubles
// in the shortest text that reads back the same, dates "YYYY-MM-DD", date-times "YYYY-MM-DD
// HH:MM:SS" with ".ffffff" only when the microseconds are not zero, times "[-]HH:MM:SS[.ffffff]"
// (two hour digits at least, as the server writes them: "08:30:00", "-838:59:59"), bytes that are
// valid UTF-8 without control characters (tab, LF and CR allowed) as that text and other bytes as
// "0x" and upper-case hex digits (like a MySQL client's binary-as-hex), NULL as "NULL".
std::string value_text(const Value& value);

// The quoted form used by the row dump and the "!r" conversion: text in quotes with escapes,
// numbers (decimals included) as their plain text, dates, date-times and times as their plain text
// in quotes, bytes as b'...' with \xhh escapes, NULL as "None".
std::string value_repr(const Value& value);

}  // namespace varnock::jobs
