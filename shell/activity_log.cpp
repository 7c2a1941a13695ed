#include "shell/activity_log.h"

#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "config/paths.h"

namespace varnock::shell {

namespace fs = std::filesystem;

fs::path _get_logs_dir() {
  fs::path dir = config::get_config_dir() / "logs";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) return dir;
  return config::_appdata_dir() / config::APP_DIR_NAME / "logs";
}

namespace {

struct ProcessLogger {
  std::mutex mutex;
  std::optional<FileLogger> logger;
};

// Never destroyed: job runs are abandoned at exit and may still be logging while static
// destructors run, so the logger must outlive them.
ProcessLogger& process_logger() {
  static ProcessLogger& instance = *std::make_unique<ProcessLogger>().release();
  return instance;
}

}  // namespace

FileLogger& init_file_logger() {
  ProcessLogger& process = process_logger();
  std::lock_guard lock(process.mutex);
  if (process.logger && process.logger->has_output()) return *process.logger;
  fs::path dir = _get_logs_dir();
  if (!process.logger) process.logger.emplace(dir);
  process.logger->open();
  process.logger->info("Program started");
  return *process.logger;
}

bool flush_file_logger(std::chrono::milliseconds limit) {
  ProcessLogger& process = process_logger();
  std::lock_guard lock(process.mutex);
  return !process.logger || process.logger->flush(limit);
}

}  // namespace varnock::shell
