// POSIX side of file_io: descriptors, rename and fsync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "config/file_io.h"
#include "config/file_io_internal.h"

namespace varnock::config::file_io {

namespace fs = std::filesystem;
using internal::make_error;

namespace {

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

}  // namespace

bool is_access_refused(const std::error_code& code) {
  return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

// EACCES and EPERM come from permissions, ACLs or an immutable file and EROFS from a read-only
// mount: none clears by waiting, and POSIX systems do not refuse a file because another program
// has it open. Waiting would only delay the caller's fallback.
bool is_busy(const std::error_code& /*code*/) {
  return false;
}

std::optional<IoError> read_regular_file(const fs::path& path, std::uintmax_t max_bytes,
                                         std::string& out) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever. It changes nothing
  // for a regular file.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return make_error(errno_code(errno), path);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return make_error(errno_code(errno), path);
  if (!S_ISREG(st.st_mode)) return internal::not_regular_error(path);
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
    return internal::too_large_error(path, max_bytes);
  out.clear();
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_code(errno), path);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > max_bytes) return internal::too_large_error(path, max_bytes);  // still growing
  }
  return std::nullopt;
}

std::optional<IoError> write_new_temp_file(const fs::path& dir, std::string_view bytes,
                                           fs::path& created) {
  created.clear();
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = dir / internal::temp_file_name();
    Descriptor file(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) {
      if (errno == EEXIST && attempt + 1 < internal::NAME_ATTEMPTS) continue;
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

}  // namespace varnock::config::file_io
