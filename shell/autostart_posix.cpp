// Autostart outside Windows: an XDG autostart entry. Desktop sessions (GNOME, KDE, Xfce, ...) start
// every *.desktop file of $XDG_CONFIG_HOME/autostart/ when the user signs in.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "shell/autostart.h"
#include "shell/autostart_entry.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// An environment variable naming a folder; the base directory rules ignore relative paths.
fs::path absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value != '/') return {};
  return fs::path(value);
}

fs::path home_folder() {
  if (fs::path home = absolute_from_env("HOME"); !home.empty()) return home;
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir == '/')
    return fs::path(found->pw_dir);
  throw AutostartError("Cannot find the home folder for the autostart entry");
}

fs::path autostart_folder() {
  fs::path config_home = absolute_from_env("XDG_CONFIG_HOME");
  if (config_home.empty()) config_home = home_folder() / ".config";
  return config_home / "autostart";
}

// errno after a failed stream operation, or a plain I/O error when the library left none.
std::error_code stream_error() {
  return errno != 0 ? std::error_code(errno, std::generic_category())
                    : std::make_error_code(std::errc::io_error);
}

[[noreturn]] void fail(const std::string& step, const fs::path& path,
                       const std::error_code& error) {
  throw AutostartError(step + " " + utf8(path) + ": " + error.message());
}

}  // namespace

bool is_startup_enabled() noexcept try {
  std::error_code error;
  return fs::is_regular_file(autostart_folder() / AUTOSTART_ENTRY_NAME, error);
} catch (...) {
  return false;
}

void enable_startup() {
  const std::string text = autostart_entry_text(utf8(startup_program()));
  const fs::path folder = autostart_folder();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) fail("Cannot create the autostart folder", folder, error);

  // Written beside the entry under a name the session does not read, then renamed over it, so a
  // session never meets half an entry.
  const fs::path entry = folder / AUTOSTART_ENTRY_NAME;
  const fs::path temporary = folder / (std::string(".") + AUTOSTART_ENTRY_NAME + ".new");
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) fail("Cannot write the autostart entry", temporary, stream_error());
    out << text;
    out.flush();
    if (!out) {
      const std::error_code write_error = stream_error();
      out.close();
      fs::remove(temporary, error);
      fail("Cannot write the autostart entry", temporary, write_error);
    }
  }
  fs::rename(temporary, entry, error);
  if (error) {
    const std::error_code rename_error = error;
    fs::remove(temporary, error);
    fail("Cannot write the autostart entry", entry, rename_error);
  }
}

void disable_startup() {
  const fs::path entry = autostart_folder() / AUTOSTART_ENTRY_NAME;
  std::error_code error;
  fs::remove(entry, error);
  // A missing entry, or a missing folder, is no failure.
  if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
    fail("Cannot remove the autostart entry", entry, error);
}

}  // namespace varnock::shell
