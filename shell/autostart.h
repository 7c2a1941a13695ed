// Registration of the program in the current user's Run key, so that it starts with the user's
// Windows session. Nothing about it is stored in the configuration document. On other systems
// autostart reads as off and changing it does nothing.
#pragma once

#include <stdexcept>
#include <string>

namespace varnock::shell {

// The Run key, under HKEY_CURRENT_USER, and the name of the program's value in it.
inline constexpr wchar_t STARTUP_REG[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t APP_RUN_NAME[] = L"Varnock_AutoStart";

// A registry call failed; what() names the step and carries the system's own message text.
class AutostartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line that starts this program: the full path of the running executable in double
// quotes, as UTF-8, with no arguments. Throws AutostartError when the path cannot be found.
std::string _exe_cmdline_for_startup();

// True when the autostart value exists and can be read; any failure reads as off. Its data is not
// compared with the current command line.
bool is_startup_enabled() noexcept;

// Writes the autostart value (REG_SZ, the current command line) into the existing Run key; the key
// is not created. Throws AutostartError.
void enable_startup();

// Deletes the autostart value. A missing key or value is no failure; anything else throws
// AutostartError.
void disable_startup();

}  // namespace varnock::shell
