// The XDG autostart entry's text: a desktop entry that starts one program.
#pragma once

#include <string>
#include <string_view>

namespace varnock::shell {

// The value of an Exec key that runs the program at `utf8_path` with no arguments: the path as
// one double-quoted argument (", `, $ and \ escaped inside the quotes, % doubled), then written
// with the key file's escapes for a string value (\ as \\, line feed, tab and carriage return as
// \n, \t, \r). Throws AutostartError for a path that no desktop entry can hold: not UTF-8, or
// holding another control character.
std::string desktop_exec_value(std::string_view utf8_path);

// The whole desktop entry that starts the program at `utf8_path` with the user's session.
std::string autostart_entry_text(std::string_view utf8_path);

}  // namespace varnock::shell
