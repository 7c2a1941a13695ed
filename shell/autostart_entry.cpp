/*
 * Turns a program's path into the text of a desktop entry, without touching the file system. The
 * path is checked first, then escaped twice: for the double quotes of an Exec argument, then for a
 * key file string. A path that fails the check throws AutostartError, so no partial text reaches
 * the caller.
 */
#include "shell/autostart_entry.h"

#include <array>
#include <utility>

#include "shell/autostart.h"
#include "util/utf8.h"

namespace varnock::shell {
namespace {

// Inside a double-quoted Exec argument these four take a backslash; "%" would start a field code.
constexpr std::array<std::pair<char, std::string_view>, 5> QUOTED_ARGUMENT_ESCAPES = {{
    {'"', "\\\""},
    {'`', "\\`"},
    {'$', "\\$"},
    {'\\', "\\\\"},
    {'%', "%%"},
}};

// The key file's escapes for a string value, applied to the quoted argument as a whole.
constexpr std::array<std::pair<char, std::string_view>, 4> KEY_FILE_ESCAPES = {{
    {'\\', "\\\\"},
    {'\n', "\\n"},
    {'\t', "\\t"},
    {'\r', "\\r"},
}};

// Each character is looked up once and its replacement is not scanned again, so backslashes added
// by a pass are not doubled by that same pass.
template <std::size_t N>
std::string escaped(std::string_view text,
                    const std::array<std::pair<char, std::string_view>, N>& escapes) {
  std::string out;
  for (const char c : text) {
    bool replaced = false;
    for (const auto& [plain, escape] : escapes) {
      if (c == plain) {
        out += escape;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += c;
  }
  return out;
}

}  // namespace

std::string desktop_exec_value(std::string_view utf8_path) {
  if (!util::is_valid_utf8(utf8_path))
    throw AutostartError("The program's path is not valid UTF-8, which a desktop entry needs");
  for (const char c : utf8_path) {
    // Where char is signed, bytes of non-ASCII characters are negative and would pass for control
    // characters below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    const bool key_file_escape = c == '\n' || c == '\t' || c == '\r';
    if ((byte < 0x20 && !key_file_escape) || byte == 0x7f)
      throw AutostartError(
          "The program's path holds a control character, which a desktop entry "
          "cannot hold");
  }
  const std::string argument = "\"" + escaped(utf8_path, QUOTED_ARGUMENT_ESCAPES) + "\"";
  // This pass must come second, as it also doubles the backslashes of the first: $ becomes \$ and
  // then \\$, and one backslash ends as four.
  return escaped(argument, KEY_FILE_ESCAPES);
}

std::string autostart_entry_text(std::string_view utf8_path) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Varnock\n"
         "Comment=Starts Varnock with the session\n"
         "Comment[th]=เริ่มโปรแกรมอัตโนมัติ\n"
         "Exec=" +
         desktop_exec_value(utf8_path) +
         "\n"
         "Icon=varnock\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace varnock::shell
