// The log file writer: one record per call, written whole under one lock and flushed at once,
// rotated at local midnight into dated backups of which the newest seven are kept.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/log_clock.h"
#include "shell/log_file_io.h"

namespace varnock::shell {

enum class LogLevel { info, error };

// The log file could not be opened; what() names the file and the cause.
class LogFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileLogger {
 public:
  static constexpr std::string_view FILE_NAME = "app.log";
  static constexpr std::size_t MAX_BACKUPS = 7;

  // A logger without output; open() gives it the file "app.log" in `folder`.
  explicit FileLogger(std::filesystem::path folder, LogClock clock = system_log_clock());
  FileLogger(const FileLogger&) = delete;
  FileLogger& operator=(const FileLogger&) = delete;
  ~FileLogger();

  // Opens the log file for appending (earlier content stays) and fixes the first rotation point
  // from the existing file's modification time. Throws LogFileError when the file cannot be
  // opened; the logger then stays without output and a later call tries again. Once the logger
  // has its output, further calls do nothing.
  void open();
  bool has_output() const;

  // Writes one record "{time} [{level}] {message}", followed by the description's lines when it
  // is not empty. Never throws: a record that cannot be written gives false, and last_error()
  // says why. After a failed write the file is reopened at the next record, so logging resumes
  // by itself once the disk has room again.
  bool log(LogLevel level, std::string_view message, std::string_view description = {}) noexcept;
  bool info(std::string_view message) noexcept { return log(LogLevel::info, message); }
  bool error(std::string_view message, std::string_view description) noexcept {
    return log(LogLevel::error, message, description);
  }

  // The description of the latest failure of this logger, empty when there was none.
  std::string last_error() const;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file_path() const { return folder_ / FILE_NAME; }

 private:
  void open_log();  // throws LogFileError
  void start_day(LogClock::time_point moment);
  void rotate(LogClock::time_point now);
  bool move_to_backup(const std::filesystem::path& backup);
  bool append_to_backup(const std::filesystem::path& backup);
  void prune_backups();
  void report(std::string problem);

  std::filesystem::path folder_;
  LogClock clock_;
  mutable std::mutex mutex_;
  FilePtr file_;
  bool has_output_ = false;
  // The current file holds the records of the local day `day_`, which ends at `rotate_at_`.
  std::tm day_{};
  LogClock::time_point rotate_at_{};
  std::string last_error_;
};

}  // namespace varnock::shell
