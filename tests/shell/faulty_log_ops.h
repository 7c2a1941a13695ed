// File operations of the log that fail on demand with a chosen error, counting their calls.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "shell/file_logger.h"

namespace varnock::shell::fixtures {

// The step of the log's file work at which a test can make the logger fail.
enum class LogOp { open, write, rename };

// The hooks made by options() ask the shared State for a fault and pass the call to the real
// operation when there is none. fail() and heal() therefore take effect on a logger that is
// already running.
class FaultyLogOps {
 public:
  // Options whose writer never retries by itself (only flush() makes it try) and retries a busy
  // file three times without pausing.
  FileLoggerOptions options() const {
    FileLoggerOptions options;
    options.retry_interval = std::chrono::hours(1);
    options.busy_pauses.assign(BUSY_RETRIES, std::chrono::milliseconds(0));
    LogFileOps real = system_log_file_ops();
    // The hooks own a share of the state instead of pointing to this object, so they stay valid in
    // a logger that outlives it.
    std::shared_ptr<State> state = state_;
    options.ops.open = [state, real](const std::filesystem::path& path, LogFileMode mode,
                                     std::error_code& error) -> FilePtr {
      // Counted before the fault is looked up, so refused tries count too. Opens in another mode
      // are not counted, but can be refused just the same.
      if (mode == LogFileMode::append) ++state->opens;
      if (auto fault = state->fault_for(LogOp::open)) {
        error = fault;
        return {};
      }
      return real.open(path, mode, error);
    };
    options.ops.write = [state, real](std::FILE* file, std::string_view bytes) {
      if (auto fault = state->fault_for(LogOp::write)) return fault;
      return real.write(file, bytes);
    };
    options.ops.rename = [state, real](const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
      ++state->renames;
      if (auto fault = state->fault_for(LogOp::rename)) return fault;
      return real.rename(from, to);
    };
    return options;
  }

  // Holds one fault at a time: a second call replaces the first.
  void fail(LogOp op, std::error_code error) {
    std::lock_guard lock(state_->mutex);
    state_->op = op;
    state_->error = error;
  }
  // An empty error code tests as false, so each hook goes on to the real operation.
  void heal() { fail(LogOp::open, {}); }
  int opens() const { return state_->opens; }
  int renames() const { return state_->renames; }
  // Call this while the writer is idle, as after flush(), or a try under way may be counted on
  // either side.
  void reset_counts() {
    state_->opens = 0;
    state_->renames = 0;
  }

  static constexpr int BUSY_RETRIES = 3;

 private:
  struct State {
    std::mutex mutex;
    LogOp op = LogOp::open;
    std::error_code error;
    std::atomic<int> opens{0};
    std::atomic<int> renames{0};

    std::error_code fault_for(LogOp asked) {
      std::lock_guard lock(mutex);
      return asked == op ? error : std::error_code();
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Notices as the pane would show them, from the writer thread.
class NoticeList {
 public:
  // The function keeps a pointer to this list, so the list must outlive the logger that uses it.
  FileLogger::Notice sink() {
    return [this](const std::string& text) {
      std::lock_guard lock(mutex_);
      texts_.push_back(text);
    };
  }
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

}  // namespace varnock::shell::fixtures
