// The cost of one log call to the caller (the Tk thread), with a log file that takes writes and
// with one that cannot be opened. The file is made unwritable by putting a regular file in the
// place of its folder after the logger opened it, then crossing midnight so that the logger must
// rename and reopen it (ENOTDIR): this works the same for root, whom permissions do not stop, and
// for a user.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/file_logger.h"

namespace {

namespace fs = std::filesystem;
using varnock::shell::FileLogger;
using varnock::shell::LogClock;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "varnock-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The system clock, moved on by a day once `tomorrow` is set.
LogClock movable_clock(std::shared_ptr<std::atomic<bool>> tomorrow) {
  LogClock clock = varnock::shell::system_log_clock();
  clock.now = [tomorrow] {
    const auto now = std::chrono::system_clock::now();
    return *tomorrow ? now + std::chrono::hours(24) : now;
  };
  return clock;
}

void BM_LogCall(benchmark::State& state) {
  const bool writable = state.range(0) != 0;
  ScratchFolder scratch;
  const fs::path logs = scratch.path() / "logs";
  fs::create_directories(logs);
  auto tomorrow = std::make_shared<std::atomic<bool>>(false);
  FileLogger logger(logs, movable_clock(tomorrow));
  logger.open();
  if (!writable) {
    fs::rename(logs, scratch.path() / "gone");
    std::ofstream(logs) << "a file where the folder was";
    *tomorrow = true;
    logger.info("rotate");
    logger.flush(std::chrono::seconds(1));
    if (logger.last_error().empty()) state.SkipWithError("the log file is still writable");
  }
  const std::string line = "[รายงานผู้ป่วยนอก] ส่งแล้ว (120/120 แถว) → ห้องยา";
  for (auto _ : state) benchmark::DoNotOptimize(logger.info(line));
  state.SetLabel(writable ? "writable file" : "file cannot be opened (ENOTDIR)");
}
BENCHMARK(BM_LogCall)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
