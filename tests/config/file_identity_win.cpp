/*
 * Answers the same questions through the Windows API, where identity is the volume serial number
 * plus a 64-bit file index joined from two halves.
 */
#include <windows.h>

#include <memory>
#include <stdexcept>

#include "config_test_support.h"

namespace varnock::config::testing {

FileIdentity file_identity(const std::filesystem::path& path) {
  // Zero access suffices for querying attributes, full sharing tolerates other open handles, and
  // the backup flag lets folders be opened too.
  std::unique_ptr<void, decltype(&CloseHandle)> file(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
      &CloseHandle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (file.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.get(), &info))
    throw std::runtime_error("cannot identify " + path.string());
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<unsigned> posix_mode(const std::filesystem::path& /*path*/) {
  return std::nullopt;
}

std::string platform_lines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // "a\nb" becomes "a\r\nb"; an existing "\r\n" would gain a second "\r", so pass text with bare
    // line feeds.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace varnock::config::testing
