// The file operations of the activity log: the few that differ between Windows and POSIX systems,
// and a table of them that the logger goes through, so that tests can make each one fail.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

namespace varnock::shell {

// The platform's line end: every line of the log file ends with it.
#ifdef _WIN32
inline constexpr std::string_view LOG_LINE_END = "\r\n";
#else
inline constexpr std::string_view LOG_LINE_END = "\n";
#endif

enum class LogFileMode { append, read };

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file in binary mode for appending (created when missing) or reading; nullptr with errno
// set on failure (an empty pointer). On Windows the wide API is used, so a user folder outside the
// ANSI code page works; on POSIX systems a new file is readable by its owner only, since the log
// names jobs, units and failures. A file opened for appending is unbuffered: each write reaches
// the system whole or fails whole, and a failed stream has nothing left to write when closed.
FilePtr open_log_file(const std::filesystem::path& path, LogFileMode mode);

struct LogFileOps {
  // As open_log_file, with the cause in `error`.
  std::function<FilePtr(const std::filesystem::path&, LogFileMode, std::error_code& error)> open;
  // Writes all of `bytes`; an empty code when they were written.
  std::function<std::error_code(std::FILE*, std::string_view bytes)> write;
  std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>
      rename;
};

// The operations on the real file system.
LogFileOps system_log_file_ops();

}  // namespace varnock::shell
