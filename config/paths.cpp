#include "config/paths.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>
#endif

namespace varnock::config {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Reads an environment variable as UTF-16, so a user name outside the ANSI code page survives.
std::wstring env_wide(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  DWORD written = GetEnvironmentVariableW(name, value.data(), size);
  if (written == 0 || written >= size) return {};
  value.resize(written);
  return value;
}

fs::path home_dir() {
  // APPDATA is always set in a Windows session; this is the rare fallback.
  std::wstring profile = env_wide(L"USERPROFILE");
  if (!profile.empty()) return fs::path(profile);
  return fs::path(env_wide(L"HOMEDRIVE") + env_wide(L"HOMEPATH"));
}
#else
fs::path home_dir() {
  // The password database names the home folder; no environment variable but APPDATA is read.
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0')
    return fs::path(found->pw_dir);
  return fs::path("/");
}
#endif

}  // namespace

fs::path _appdata_dir() {
#ifdef _WIN32
  std::wstring appdata = env_wide(L"APPDATA");
  if (!appdata.empty()) return fs::path(appdata);
#else
  const char* appdata = std::getenv("APPDATA");
  if (appdata != nullptr && *appdata != '\0') return fs::path(appdata);
#endif
  return home_dir();
}

fs::path get_config_dir() {
  fs::path dir = _appdata_dir() / APP_DIR_NAME;
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  return dir;
}

fs::path get_config_path() {
  return get_config_dir() / "config.json";
}

const fs::path& CONFIG_PATH() {
  static const fs::path path = get_config_path();
  return path;
}

}  // namespace varnock::config
