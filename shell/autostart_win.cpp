// Autostart on Windows: the value Varnock_AutoStart under the current user's Run key.
#ifndef _WIN32
#error "Windows only: CMake builds autostart_posix.cpp elsewhere"
#endif

#include <windows.h>

#include <utility>
#include <vector>

#include "shell/autostart.h"
#include "util/wide_text.h"

namespace varnock::shell {

namespace {

// Owns an open registry key.
class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  // The source is left with a null key, so that one object alone closes the handle.
  RegKey(RegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  RegKey& operator=(RegKey&& other) noexcept {
    if (this != &other) {
      close();
      key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
  }
  ~RegKey() { close(); }

  HKEY get() const { return key_; }
  // Where a RegOpenKeyExW call stores the key.
  PHKEY receive() {
    // The call that follows overwrites the handle, so a key still held here would leak.
    close();
    return &key_;
  }

 private:
  void close() noexcept {
    if (key_ != nullptr) RegCloseKey(key_);
    // Cleared so that a later close() does nothing, for instance in the destructor after an open
    // that failed.
    key_ = nullptr;
  }
  HKEY key_ = nullptr;
};

constexpr char RUN_KEY_TEXT[] =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The system's own description of an error code, in the user's language.
std::string system_message(DWORD code) {
  wchar_t buffer[512];
  // Some system messages hold placeholders such as %1; no arguments are passed for them, so they
  // must stay as text.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  // A failed lookup gives length 0, hence an empty text and the bare "error N" below.
  std::wstring text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  if (text.empty()) return "error " + std::to_string(code);
  return util::from_wide(text) + " (error " + std::to_string(code) + ")";
}

[[noreturn]] void fail(const std::string& step, LONG code) {
  throw AutostartError(step + ": " + system_message(static_cast<DWORD>(code)));
}

// Callers ask only for the access they need: KEY_READ to query, KEY_SET_VALUE to write or delete.
LONG open_run_key(REGSAM access, RegKey& key) {
  return RegOpenKeyExW(HKEY_CURRENT_USER, STARTUP_REG, 0, access, key.receive());
}

}  // namespace

bool is_startup_enabled() noexcept try {
  RegKey key;
  if (open_run_key(KEY_READ, key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  // Without a buffer, this call only reports the value's size in bytes.
  if (RegQueryValueExW(key.get(), APP_RUN_NAME, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return false;
  // The spare character keeps the buffer non-empty even for an empty value.
  std::vector<BYTE> data(size + sizeof(wchar_t));
  DWORD read = static_cast<DWORD>(data.size());
  // The value may change between the two calls; if it no longer fits or is gone, the status is an
  // error and the answer is off.
  LONG status = RegQueryValueExW(key.get(), APP_RUN_NAME, nullptr, nullptr, data.data(), &read);
  return status == ERROR_SUCCESS;
} catch (...) {
  return false;
}

void enable_startup() {
  // Built before the key is opened, so a path that cannot be found throws with the registry
  // untouched.
  std::wstring command = util::to_wide(_exe_cmdline_for_startup());
  RegKey key;
  // The Run key is never created: a profile without one is not ours to change.
  if (LONG status = open_run_key(KEY_SET_VALUE, key); status != ERROR_SUCCESS)
    fail(std::string("Cannot open the registry key ") + RUN_KEY_TEXT, status);
  // The size counts bytes and includes the terminating null: a command of 10 characters gives (10
  // + 1) * 2 = 22.
  auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  LONG status = RegSetValueExW(key.get(), APP_RUN_NAME, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(command.c_str()), bytes);
  if (status != ERROR_SUCCESS)
    fail(std::string("Cannot write the value Varnock_AutoStart under ") + RUN_KEY_TEXT, status);
}

void disable_startup() {
  RegKey key;
  LONG status = open_run_key(KEY_SET_VALUE, key);
  // Without a Run key there is no value to remove, so the goal is already met.
  if (status == ERROR_FILE_NOT_FOUND) return;
  if (status != ERROR_SUCCESS)
    fail(std::string("Cannot open the registry key ") + RUN_KEY_TEXT, status);
  status = RegDeleteValueW(key.get(), APP_RUN_NAME);
  // Removing twice is fine: the second call finds no value and returns normally.
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return;
  fail(std::string("Cannot delete the value Varnock_AutoStart under ") + RUN_KEY_TEXT, status);
}

}  // namespace varnock::shell
