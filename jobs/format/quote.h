// Quoted forms of text and bytes, written the way Python's repr() and ascii() write them.
#pragma once

#include <string>
#include <string_view>

namespace varnock::jobs::format {

// In single quotes, or double quotes when the text holds a single quote and no double quote. A
// backslash and the enclosing quote are escaped with a backslash, LF, CR and tab as \n, \r, \t,
// other characters that cannot be printed as \xhh, \uhhhh or \Uhhhhhhhh; printable characters of
// any script stand as they are. With `ascii_only`, every non-ASCII character is escaped too.
void append_quoted_text(std::string& out, std::string_view text, bool ascii_only);

// b'...' with the same quote choice; bytes outside printable ASCII as \xhh.
void append_quoted_bytes(std::string& out, std::string_view bytes);

}  // namespace varnock::jobs::format
