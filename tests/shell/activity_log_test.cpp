// The process-wide logger: one test per process, since the logger is created at most once.
#include "shell/activity_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "shell/log_mirror.h"
#include "tests/shell/temp_folder.h"
#include "tests/support/test_env.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;
using namespace varnock::shell::fixtures;

struct Window {
  LogMessageFn hook = [](const std::string&) {};
  LogMessageFn logmsg_hook() const { return hook; }
  void set_logmsg_hook(LogMessageFn fn) { hook = std::move(fn); }
};

TEST(ProcessLogger, RetriesAfterAFailedOpenAndStartsOnce) {
  TempFolder appdata;
  test::set_env("APPDATA", appdata.path().string());
  // A file in the application folder's place: the logs folder cannot be created.
  write_file(appdata.path() / "Varnock", "not a folder");
  EXPECT_EQ(_get_logs_dir(), appdata.path() / "Varnock" / "logs");

  Window window;
  EXPECT_THROW(patch_logging(window), LogFileError);
  EXPECT_THROW(init_file_logger(), LogFileError);

  fs::remove(appdata.path() / "Varnock");
  fs::path logs = _get_logs_dir();
  EXPECT_EQ(logs, appdata.path() / "Varnock" / "logs");
  EXPECT_TRUE(fs::is_directory(logs));

  FileLogger& first = init_file_logger();
  FileLogger& second = init_file_logger();
  EXPECT_EQ(&first, &second);
  patch_logging(window);
  window.hook("mirrored");
  EXPECT_TRUE(flush_file_logger(std::chrono::seconds(5)));

  // After each 19-character time stamp: the start line once, then the mirrored line.
  std::istringstream lines(read_file(logs / "app.log"));
  std::vector<std::string> records;
  for (std::string line; std::getline(lines, line);) records.push_back(line.substr(19));
  EXPECT_EQ(records, (std::vector<std::string>{" [INFO] Program started", " [INFO] mirrored"}));
}

}  // namespace
}  // namespace varnock::shell
