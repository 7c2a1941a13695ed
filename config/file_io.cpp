#include "config/file_io.h"

#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace varnock::config::file_io {

namespace fs = std::filesystem;

namespace {

IoError make_error(std::error_code code, const fs::path& path) {
  std::string message = code.message();
  // Windows system messages end in a full stop and a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return IoError{code, message + ": " + path_text(path)};
}

std::string random_part() {
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::string part(8, '\0');
  for (char& c : part) c = alphabet[pick(engine)];
  return part;
}

constexpr int kNameAttempts = 100;

#ifdef _WIN32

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

#else

std::error_code errno_code(int value) {
  return std::error_code(value, std::generic_category());
}

// Owns a POSIX file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so a failure of the close can be reported (NFS reports write errors here).
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

std::optional<IoError> write_all(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_code(errno), path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// Makes a finished rename survive a power loss; a failure changes nothing for the caller.
void sync_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

#endif

}  // namespace

bool is_access_refused(const std::error_code& code) {
#ifdef _WIN32
  if (code.category() == std::system_category()) {
    const int v = code.value();
    return v == ERROR_ACCESS_DENIED || v == ERROR_SHARING_VIOLATION || v == ERROR_LOCK_VIOLATION;
  }
#endif
  return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

std::string path_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32

std::optional<IoError> read_file(const fs::path& path, std::string& out) {
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return make_error(last_error(), path);
  out.clear();
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
      return make_error(last_error(), path);
    if (got == 0) break;
    out.append(buffer, got);
  }
  return std::nullopt;
}

std::optional<IoError> write_new_temp_file(const fs::path& dir, std::string_view bytes,
                                           fs::path& created) {
  created.clear();
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = dir / ("cfg_" + random_part() + ".json");
    Handle file(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) &&
          attempt + 1 < kNameAttempts)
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

#else

std::optional<IoError> read_file(const fs::path& path, std::string& out) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return make_error(errno_code(errno), path);
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_code(errno), path);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

std::optional<IoError> write_new_temp_file(const fs::path& dir, std::string_view bytes,
                                           fs::path& created) {
  created.clear();
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = dir / ("cfg_" + random_part() + ".json");
    Descriptor file(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) {
      if (errno == EEXIST && attempt + 1 < kNameAttempts) continue;
      return make_error(errno_code(errno), candidate);
    }
    created = candidate;
    if (auto error = write_all(file.get(), bytes, candidate)) return error;
    if (::fsync(file.get()) != 0) return make_error(errno_code(errno), candidate);
    if (file.close() != 0) return make_error(errno_code(errno), candidate);
    return std::nullopt;
  }
}

std::optional<IoError> replace_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return make_error(errno_code(errno), to);
  sync_folder(to.parent_path());
  return std::nullopt;
}

std::optional<IoError> write_in_place(const fs::path& path, std::string_view bytes) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.get() < 0) return make_error(errno_code(errno), path);
  ::fchmod(file.get(), 0600);  // an older file keeps no wider mode; a failure changes nothing
  if (auto error = write_all(file.get(), bytes, path)) return error;
  if (file.close() != 0) return make_error(errno_code(errno), path);
  return std::nullopt;
}

void clear_attributes(const fs::path& path) {
  std::error_code ignored;
  if (!fs::exists(path, ignored)) return;
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
}

void set_hidden(const fs::path& /*path*/) {}

#endif

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace varnock::config::file_io
