/*
 * Asks the system for the running program's file, by module name on Windows and through
 * /proc/self/exe elsewhere, and reports a failed query as an empty path.
 */
#include "shell/executable_path.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnock::shell {

#ifdef _WIN32
std::filesystem::path executable_path() {
  // The module path can exceed MAX_PATH; grow the buffer until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the name was cut.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    // Doubling from 260 ends at 33280.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}
#else
std::filesystem::path executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}
#endif

}  // namespace varnock::shell
