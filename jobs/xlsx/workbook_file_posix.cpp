// POSIX: the file is held by an exclusive flock from its creation to its removal, so a start-up
// never takes the file of a run under way; a killed process loses its lock with its descriptors.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "jobs/xlsx/workbook_file.h"

namespace varnock::jobs::workbook_file_detail {
namespace {

std::runtime_error system_failure(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error(what + " " + path_text(path) + ": " + std::strerror(errno));
}

int fd_of(WorkbookFile::NativeHandle handle) {
  return static_cast<int>(handle);
}

}  // namespace

std::optional<WorkbookFile::NativeHandle> create_exclusive(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    throw system_failure("cannot create the temporary file", path);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const auto failure = system_failure("cannot lock the temporary file", path);
    ::unlink(path.c_str());
    ::close(fd);
    throw failure;
  }
  return fd;
}

std::uint64_t open_for_reading(WorkbookFile::NativeHandle& handle,
                               const std::filesystem::path& path) {
  // The writer rewrote the same file through a descriptor of its own; this one sees it whole.
  struct stat info {};
  if (::fstat(fd_of(handle), &info) != 0) throw system_failure("cannot read the size of", path);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t read_at(WorkbookFile::NativeHandle handle, std::uint64_t offset, char* buffer,
                    std::size_t n) {
  for (;;) {
    const ssize_t got = ::pread(fd_of(handle), buffer, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      throw std::runtime_error(std::string("cannot read the workbook file: ") +
                               std::strerror(errno));
    }
  }
}

std::optional<WorkbookFile::NativeHandle> create_scratch(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    throw system_failure("cannot create the scratch file", path);
  }
  // Nameless from here on: nothing can open it, and it goes with the descriptor.
  ::unlink(path.c_str());
  return fd;
}

void write_at(WorkbookFile::NativeHandle handle, std::uint64_t offset, const char* data,
              std::size_t n, const std::filesystem::path& path) {
  while (n > 0) {
    const ssize_t put = ::pwrite(fd_of(handle), data, n, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      throw system_failure("cannot write the scratch file", path);
    }
    data += put;
    offset += static_cast<std::uint64_t>(put);
    n -= static_cast<std::size_t>(put);
  }
}

void close_handle(WorkbookFile::NativeHandle handle) noexcept {
  if (handle != WorkbookFile::NO_HANDLE) ::close(fd_of(handle));
}

void release_and_remove(WorkbookFile::NativeHandle handle,
                        const std::filesystem::path& path) noexcept {
  // Removed while still locked, so no start-up can take another file of that name meanwhile.
  ::unlink(path.c_str());
  if (handle != WorkbookFile::NO_HANDLE) ::close(fd_of(handle));
}

void remove_if_unused(const std::filesystem::path& path) noexcept {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace varnock::jobs::workbook_file_detail
