// Registration of the program to start with the user's session. Nothing about it is stored in the
// configuration document. Windows: a value in the current user's Run key (autostart_win.cpp).
// Elsewhere: an XDG autostart entry, a desktop entry in $XDG_CONFIG_HOME/autostart/ (by default
// ~/.config/autostart/) (autostart_posix.cpp). CMake builds one of the two.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace varnock::shell {

// The Run key, under HKEY_CURRENT_USER, and the name of the program's value in it.
inline constexpr wchar_t STARTUP_REG[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t APP_RUN_NAME[] = L"Varnock_AutoStart";
// The XDG autostart entry's file name, after the same name.
inline constexpr char AUTOSTART_ENTRY_NAME[] = "Varnock_AutoStart.desktop";

// Registering or removing failed; what() names the step and carries the system's own text.
class AutostartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The absolute path of the running executable: the program that autostart starts. Throws
// AutostartError when the system cannot say.
std::filesystem::path startup_program();

// The command line that starts this program: the full path of the running executable in double
// quotes, as UTF-8, with no arguments. Throws AutostartError when the path cannot be found.
std::string _exe_cmdline_for_startup();

// True when the registration exists (and, on Windows, can be read); any failure reads as off. What
// it starts is not compared with the current program.
bool is_startup_enabled() noexcept;

// Registers the current program. Windows: writes the autostart value (REG_SZ, the current command
// line) into the existing Run key, which is not created. Elsewhere: writes the autostart entry,
// creating its folder when missing. Throws AutostartError.
void enable_startup();

// Removes the registration. A missing one is no failure; anything else throws AutostartError.
void disable_startup();

}  // namespace varnock::shell
