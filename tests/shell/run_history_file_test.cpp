// The run history's files: written as plain JSON lines that rotate like app.log, read back in
// order across the backups, and free of the secrets the program knows.
#include "shell/run_history_file.h"

#include <gtest/gtest.h>

#include "jobs/run_history.h"
#include "tests/shell/temp_folder.h"
#include "tests/shell/test_clock.h"
#include "util/secret_filter.h"

namespace varnock::shell {
namespace {

using namespace std::chrono_literals;
using std::chrono::January;
using namespace varnock::shell::fixtures;

// The job's name is moved into the record first, so the line is built from record.job, not from
// the emptied parameter. The run times come from the real clock; rotation in the test below
// follows the manual one.
jobs::RunRecord record_named(std::string job, jobs::RunOutcome outcome) {
  jobs::RunRecord record;
  record.job = std::move(job);
  record.outcome = outcome;
  record.started = record.ended = std::chrono::system_clock::now();
  record.line = "[" + record.job + "] line";
  return record;
}

TEST(RunHistoryFile, RotatesLikeTheLogAndIsReadBackInOrderAcrossItsBackups) {
  TempFolder folder;
  ManualClock clock;
  clock.set(local(2025y / January / 30, 8, 30));
  FileLoggerOptions options;
  options.file_name = std::string(jobs::RUN_HISTORY_FILE);
  options.plain = true;
  {
    // The block ends the logger before the test itself appends to runs.jsonl.
    FileLogger history(folder.path(), clock.log_clock(), options);
    history.open();
    write_run_history(history, record_named("a", jobs::RunOutcome::failed));
    clock.set(local(2025y / January / 31, 8, 30));
    write_run_history(history, record_named("a", jobs::RunOutcome::sent));
    write_run_history(history, record_named("b", jobs::RunOutcome::failed));
    // Midnight of 31 January plus 24 hours is exactly 00:00 on 1 February: a write at the boundary
    // itself must already rotate.
    clock.set(local(2025y / January / 31, 0, 0) + 24h);
    write_run_history(history, record_named("b", jobs::RunOutcome::skipped));
    ASSERT_TRUE(history.flush());
  }
  // Beside it: the app's log and its backup, a damaged line; none of them is history.
  write_file(folder.path() / "app.log", "2025-02-01 08:30:00 [INFO] Program started\n");
  // The same date suffix as a history backup, so only the name before it tells the two apart.
  write_file(folder.path() / "app.log.2025-01-31", "2025-01-31 08:30:00 [INFO] x\n");
  {
    std::ofstream append(folder.path() / "runs.jsonl", std::ios::app | std::ios::binary);
    // Neither the text nor the object is closed, and no line break follows: the reader must skip
    // it and keep the records before it.
    append << "{\"job\":\"b\",\"outc";  // a line cut by a power loss
  }

  EXPECT_TRUE(std::filesystem::exists(folder.path() / "runs.jsonl.2025-01-30"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "runs.jsonl.2025-01-31"));
  const std::vector<jobs::RunRecord> records = read_run_history_files(folder.path());
  // One record from 30 January, two from the 31st and one from the live file; the cut line adds
  // none.
  ASSERT_EQ(records.size(), 4u);
  const auto latest = jobs::last_runs(records);
  // Each job's later run lies in a newer file than its earlier one: "a" goes from failed to sent
  // across the two backups, "b" from failed to skipped between the last backup and the live file.
  EXPECT_EQ(latest.at("a").outcome, jobs::RunOutcome::sent);
  EXPECT_EQ(latest.at("b").outcome, jobs::RunOutcome::skipped);
  EXPECT_TRUE(read_run_history_files(folder.path() / "no-such-folder").empty());
}

TEST(RunHistoryFile, NoSecretTheProgramKnowsReachesTheFile) {
  const std::string token = "7777777:history-secret-token-QQQQ";
  const std::string password = "db-pass-ไทย-9";
  util::process_secret_filter().remember(token);
  util::process_secret_filter().remember(password);
  TempFolder folder;
  auto history = open_run_history(folder.path(), {});
  ASSERT_TRUE(history);
  jobs::RunRecord record = record_named("job", jobs::RunOutcome::failed);
  record.failure = "Access denied for user 'report'@'host' (using password: " + password +
                   ") at https://api.telegram.org/bot" + token + "/sendMessage";
  // The line repeats the failure, so both secrets stand in two fields of the record and each field
  // has to be masked.
  record.line = "[job] เกิดข้อผิดพลาด: " + record.failure;
  write_run_history(*history, record);
  ASSERT_TRUE(history->flush());
  const std::string text = read_file(folder.path() / "runs.jsonl");
  EXPECT_EQ(text.find(token), std::string::npos) << text;
  EXPECT_EQ(text.find(password), std::string::npos) << text;
  // Shows that the record was written with its secrets masked; an empty file would pass the two
  // checks above as well.
  EXPECT_NE(text.find("***"), std::string::npos) << text;
}

}  // namespace
}  // namespace varnock::shell
