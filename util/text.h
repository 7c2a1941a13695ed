// White space, trimming and line splitting, with exactly the character sets the program uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnock::util {

// Tab, LF, VT, FF, CR, U+001C..U+001F, blank, NEL, U+00A0, U+1680, U+2000..U+200A, LS, PS, U+202F,
// U+205F, U+3000. The zero-width space U+200B is not white space.
bool is_white_space(char32_t cp);

// LF, CR (CR LF counts once), VT, FF, FS, GS, RS, NEL, LS, PS.
bool is_line_separator(char32_t cp);

// Removes white space at both ends.
std::string trim(std::string_view text);

// Cuts text into lines at the line separators. A break at the very end opens no further line;
// the empty text has no lines.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace varnock::util
