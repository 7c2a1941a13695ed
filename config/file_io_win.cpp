// Windows side of file_io: wide-character file APIs, MoveFileExW and file attributes. CMake builds
// it for Windows only; the guard makes a wrong pick fail loudly.
#ifndef _WIN32
#error "file_io_win.cpp belongs to the Windows build"
#endif

#include <windows.h>

#include "config/file_io.h"
#include "config/file_io_internal.h"

namespace varnock::config::file_io {

namespace fs = std::filesystem;
using internal::make_error;

namespace {

std::error_code last_error() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// Owns a Windows file handle.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes now, so a failure of the close can be reported.
  bool close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

std::optional<IoError> write_all(Handle& file, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(bytes.size() > 0x40000000 ? 0x40000000 : bytes.size());
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr))
      return make_error(last_error(), path);
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

}  // namespace

bool is_access_refused(const std::error_code& code) {
  if (code.category() == std::system_category()) {
    const int v = code.value();
    return v == ERROR_ACCESS_DENIED || v == ERROR_SHARING_VIOLATION || v == ERROR_LOCK_VIOLATION;
  }
  return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

// A program that has the file open without sharing makes Windows refuse with a sharing or lock
// violation, and a file it is deleting or replacing with access denied; the C runtime reports all
// three as EACCES. They clear when that program lets go. A read-only attribute or an ACL also
// gives access denied and does not clear: the caller then waits the pauses out once.
bool is_busy(const std::error_code& code) {
  if (code.category() == std::system_category()) {
    const int v = code.value();
    return v == ERROR_ACCESS_DENIED || v == ERROR_SHARING_VIOLATION || v == ERROR_LOCK_VIOLATION;
  }
  return code == std::errc::permission_denied;
}

std::optional<IoError> read_regular_file(const fs::path& path, std::uintmax_t max_bytes,
                                         std::string& out) {
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return make_error(last_error(), path);
  // A disk file only: a pipe or a device could block or never end.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return internal::not_regular_error(path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return make_error(last_error(), path);
  if (size.QuadPart < 0 || static_cast<std::uintmax_t>(size.QuadPart) > max_bytes)
    return internal::too_large_error(path, max_bytes);
  out.clear();
  out.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
      return make_error(last_error(), path);
    if (got == 0) break;
    out.append(buffer, got);
    if (out.size() > max_bytes) return internal::too_large_error(path, max_bytes);  // still growing
  }
  return std::nullopt;
}

std::optional<IoError> write_new_temp_file(const fs::path& dir, std::string_view bytes,
                                           fs::path& created) {
  created.clear();
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = dir / internal::temp_file_name();
    Handle file(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) &&
          attempt + 1 < internal::NAME_ATTEMPTS)
        continue;
      return make_error(std::error_code(static_cast<int>(error), std::system_category()),
                        candidate);
    }
    created = candidate;
    if (auto error = write_all(file, bytes, candidate)) return error;
    if (!FlushFileBuffers(file.get())) return make_error(last_error(), candidate);
    if (!file.close()) return make_error(last_error(), candidate);
    return std::nullopt;
  }
}

std::optional<IoError> replace_file(const fs::path& from, const fs::path& to) {
  // MoveFileExW replaces the target in one step on the same volume; ReplaceFileW would carry the
  // old file's attributes over, which the hidden/normal steps set explicitly anyway.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return make_error(last_error(), to);
  return std::nullopt;
}

std::optional<IoError> write_in_place(const fs::path& path, std::string_view bytes) {
  // Like opening with mode "w": an existing hidden file refuses CREATE_ALWAYS with normal
  // attributes, which the fallback file's callers expect.
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return make_error(last_error(), path);
  if (auto error = write_all(file, bytes, path)) return error;
  if (!file.close()) return make_error(last_error(), path);
  return std::nullopt;
}

void clear_attributes(const fs::path& path) {
  std::error_code ignored;
  if (!fs::exists(path, ignored)) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
}

void set_hidden(const fs::path& path) {
  std::error_code ignored;
  if (!fs::exists(path, ignored)) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace varnock::config::file_io
