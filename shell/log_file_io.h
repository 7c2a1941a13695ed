// The few file operations of the activity log that differ between Windows and POSIX systems.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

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
// names jobs, units and failures.
FilePtr open_log_file(const std::filesystem::path& path, LogFileMode mode);

}  // namespace varnock::shell
