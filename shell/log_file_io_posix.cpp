#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/log_file_io.h"

namespace varnock::shell {

FilePtr open_log_file(const std::filesystem::path& path, LogFileMode mode) {
  if (mode == LogFileMode::read) return FilePtr(std::fopen(path.c_str(), "rb"));
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return {};
  std::FILE* file = ::fdopen(fd, "ab");
  if (file == nullptr) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return {};
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return FilePtr(file);
}

}  // namespace varnock::shell
