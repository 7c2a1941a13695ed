#include "shell/log_file_io.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace varnock::shell {

FilePtr open_log_file(const std::filesystem::path& path, LogFileMode mode) {
#ifdef _WIN32
  return FilePtr(_wfopen(path.c_str(), mode == LogFileMode::append ? L"ab" : L"rb"));
#else
  if (mode == LogFileMode::read) return FilePtr(std::fopen(path.c_str(), "rb"));
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return {};
  std::FILE* file = ::fdopen(fd, "ab");
  if (file == nullptr) {
    int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return FilePtr(file);
#endif
}

}  // namespace varnock::shell
