// The log file writer. A call only queues its record; a thread of the logger's own writes the
// records in order, each flushed at once, and rotates the file at local midnight into dated
// backups of which the newest seven are kept. A file that takes no writes costs the caller
// nothing: its records wait in memory (a bounded number) until it takes writes again.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/log_clock.h"
#include "shell/log_file_io.h"
#include "util/busy_retry.h"

namespace varnock::shell {

enum class LogLevel { info, error };

// The log file could not be opened; what() names the file and the cause.
class LogFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FileLoggerOptions {
  // The file in the logger's folder; its backups are this name, ".", and the day's date.
  std::string file_name = "app.log";
  // Each record is its message alone, one line as given (a history of JSON lines), with no time
  // stamp, level or description.
  bool plain = false;
  // Records kept while the file takes no writes; past it the oldest are dropped and counted.
  std::size_t max_waiting = 10000;
  // While records wait for a file that failed, how often it is tried again.
  std::chrono::milliseconds retry_interval{2000};
  // How long the destructor gives the writer to write what is still queued.
  std::chrono::milliseconds drain_limit{3000};
  // The pauses of the retries of a file that another program holds (Windows only, see
  // config::file_io::is_busy); on the writer thread, never the caller's.
  std::vector<std::chrono::milliseconds> busy_pauses{util::BUSY_RETRY_PAUSES.begin(),
                                                     util::BUSY_RETRY_PAUSES.end()};
  LogFileOps ops = system_log_file_ops();
};

class FileLogger {
 public:
  static constexpr std::string_view FILE_NAME = "app.log";
  static constexpr std::size_t MAX_BACKUPS = 7;

  // Said to the operator when the file fails and once more when it takes writes again; called on
  // the writer thread.
  using Notice = std::function<void(const std::string&)>;

  // A logger without output; open() gives it the file `options.file_name` in `folder`.
  explicit FileLogger(std::filesystem::path folder, LogClock clock = system_log_clock(),
                      FileLoggerOptions options = {});
  FileLogger(const FileLogger&) = delete;
  FileLogger& operator=(const FileLogger&) = delete;
  // Gives the writer up to the drain limit to write what is queued, then ends it.
  ~FileLogger();

  // Opens the log file for appending (earlier content stays) and fixes the first rotation point
  // from the existing file's modification time. Throws LogFileError when the file cannot be
  // opened; the logger then stays without output and a later call tries again. Once the logger
  // has its output, further calls do nothing.
  void open();
  bool has_output() const;

  // Queues one record "{time} [{level}] {message}", followed by the description's lines when it
  // is not empty, stamped with the time of the call. Never throws and never waits on the disk:
  // false only when the logger has no output. A record that cannot be written waits until the
  // file takes writes again; last_error() says why it waits.
  bool log(LogLevel level, std::string_view message, std::string_view description = {}) noexcept;
  bool info(std::string_view message) noexcept { return log(LogLevel::info, message); }
  bool error(std::string_view message, std::string_view description) noexcept {
    return log(LogLevel::error, message, description);
  }

  // Has the writer try everything queued before the call now, and waits for that attempt, at
  // most `limit`. True when all of it is in the file.
  bool flush(std::chrono::milliseconds limit = std::chrono::seconds(5));

  void set_notice(Notice notice);

  // The description of the latest failure of this logger, empty when there was none.
  std::string last_error() const;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file_path() const { return folder_ / file_name_; }

 private:
  class Writer;

  std::filesystem::path folder_;
  std::string file_name_;
  std::chrono::milliseconds drain_limit_;
  // Shared with the writer thread, which outlives the logger only when the drain limit passed.
  std::shared_ptr<Writer> writer_;
  std::thread thread_;
};

}  // namespace varnock::shell
