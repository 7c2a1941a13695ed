#include "shell/log_file_io.h"

#include <cerrno>

namespace varnock::shell {

namespace {

std::error_code errno_or(std::errc fallback) {
  return errno != 0 ? std::error_code(errno, std::generic_category())
                    : std::make_error_code(fallback);
}

}  // namespace

LogFileOps system_log_file_ops() {
  LogFileOps ops;
  ops.open = [](const std::filesystem::path& path, LogFileMode mode, std::error_code& error) {
    errno = 0;
    FilePtr file = open_log_file(path, mode);
    error = file ? std::error_code() : errno_or(std::errc::io_error);
    return file;
  };
  ops.write = [](std::FILE* file, std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0)
      return std::error_code();
    return errno_or(std::errc::io_error);
  };
  ops.rename = [](const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
  };
  return ops;
}

}  // namespace varnock::shell
