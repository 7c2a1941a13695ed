/*
 * Runs the file logger on real temporary folders with a clock the tests set by hand, and compares
 * whole files with the expected text. The tests cover the record format, the daily rotation with
 * its backups, and what happens to records while the file refuses them. Logging calls hand their
 * record to a writer thread, so a test calls flush() or destroys the logger before it reads the
 * file. Faults come either from the file system itself, such as a folder in a backup's place, or
 * from FaultyLogOps where the exact error and the number of tries matter.
 */
#include "shell/file_logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/shell/faulty_log_ops.h"
#include "tests/shell/temp_folder.h"
#include "tests/shell/test_clock.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using std::chrono::February;
using std::chrono::January;
using ::testing::HasSubstr;
using namespace varnock::shell::fixtures;

constexpr auto JAN_30 = 2025y / January / 30;
constexpr auto JAN_31 = 2025y / January / 31;
constexpr auto FEB_1 = 2025y / February / 1;
constexpr auto FEB_2 = 2025y / February / 2;

#ifdef _WIN32
constexpr bool ON_WINDOWS = true;
#else
constexpr bool ON_WINDOWS = false;
#endif

// Gives a code of the generic category, so the same errno meaning can be used in a test on both
// platforms.
std::error_code posix_error(std::errc code) {
  return std::make_error_code(code);
}
// Windows' own codes, as its file functions report them (on Linux just some other error).
std::error_code windows_error(int code) {
  return std::error_code(code, std::system_category());
}
constexpr int WIN_ACCESS_DENIED = 5;
constexpr int WIN_SHARING_VIOLATION = 32;
constexpr int WIN_LOCK_VIOLATION = 33;

// The expected text of info records that share one time stamp: stamp "2025-02-01 00:00:01" with
// "r3" and "r4" gives two lines, each ending in a line feed.
std::string lines_of(const std::string& stamp, std::initializer_list<std::string> messages) {
  std::string text;
  for (const std::string& message : messages) text += stamp + " [INFO] " + message + "\n";
  return text;
}

// Gives each test its own folder and a clock standing at 08:30:05 on 31 January 2025. Time moves
// only when a test sets the clock, so stamps can be compared exactly and midnight is crossed on
// purpose.
class FileLoggerTest : public ::testing::Test {
 protected:
  FileLoggerTest() { clock.set(local(JAN_31, 8, 30, 5)); }

  FileLogger make_logger() { return FileLogger(folder.path(), clock.log_clock()); }
  fs::path log_path() const { return folder.path() / "app.log"; }
  std::string log_text() const { return read_file(log_path()); }
  void set_mtime(const fs::path& path, time_point t) {
    // File times may count from another epoch than the system clock, hence the conversion.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(t));
  }
  std::vector<std::string> file_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Loggers are locals of the test bodies, so they are gone, with their writer threads, before
  // this folder is.
  TempFolder folder;
  ManualClock clock;
};

TEST_F(FileLoggerTest, WritesOneRecordPerCallAppendingToEarlierContent) {
  // The file gets the machine's own modification time. With a machine date on or after the test
  // clock's day no rotation is due, and the old line stays in place.
  write_file(log_path(), "earlier line\n");
  FileLogger logger = make_logger();
  logger.open();

  struct Case {
    LogLevel level;
    std::string message;
    std::string description;
    std::string expected;
  };
  // The s suffix on some literals keeps the text after an embedded \0, which would otherwise end
  // the string. The last info case marks the edge of the escaped range: U+0085 and U+009B are
  // written as escapes, while U+00A0 passes unchanged.
  const Case cases[] = {
      {LogLevel::info, "Program started", "", "2025-01-31 08:30:05 [INFO] Program started\n"},
      {LogLevel::info, "", "", "2025-01-31 08:30:05 [INFO] \n"},
      {LogLevel::info, "รายงาน 📊", "", "2025-01-31 08:30:05 [INFO] รายงาน 📊\n"},
      {LogLevel::error, "GUI log failed", "pane gone",
       "2025-01-31 08:30:05 [ERROR] GUI log failed\npane gone\n"},
      // Every line break of a description becomes the platform's line end, once.
      {LogLevel::error, "GUI log failed", "first\r\nsecond\rthird\n",
       "2025-01-31 08:30:05 [ERROR] GUI log failed\nfirst\nsecond\nthird\n"},
      {LogLevel::info, "bad \xff byte", "", "2025-01-31 08:30:05 [INFO] bad \uFFFD byte\n"},
      // Control characters (a job name edited by hand) are written visibly, never raw; a tab
      // and ordinary characters beyond ASCII stay as they are.
      {LogLevel::info, "[a\0b\x1b[31m\x07\x7f] ส่งแล้ว"s, "",
       "2025-01-31 08:30:05 [INFO] [a\\u0000b\\u001B[31m\\u0007\\u007F] ส่งแล้ว\n"},
      {LogLevel::info, "tab\there, \u0085\u009b\u00a0\u00ff", "",
       "2025-01-31 08:30:05 [INFO] tab\there, \\u0085\\u009B\u00a0\u00ff\n"},
      {LogLevel::error, "GUI log failed", "x\x1b]0;title\x07\ny\0"s,
       "2025-01-31 08:30:05 [ERROR] GUI log failed\nx\\u001B]0;title\\u0007\ny\\u0000\n"},
  };
  // Grows with each case and is compared once as a whole, so a missing or doubled line end between
  // two records shows up as well.
  std::string expected = "earlier line\n";
  for (const auto& c : cases) {
    EXPECT_TRUE(logger.log(c.level, c.message, c.description));
    expected += c.expected;
  }
  EXPECT_TRUE(logger.flush());
  EXPECT_EQ(log_text(), expected);
  EXPECT_EQ(logger.last_error(), "");
}

TEST_F(FileLoggerTest, TimeStampIsTheLocalTimeOfEachWrite) {
  FileLogger logger = make_logger();
  logger.open();
  // Set after open(), so a stamp taken at opening would show. The 999 ms must be cut off: rounding
  // up would give 00:00:00 of the next day.
  clock.set(local(JAN_31, 23, 59, 59) + 999ms);
  logger.info("late");
  logger.flush();
  EXPECT_EQ(log_text(), "2025-01-31 23:59:59 [INFO] late\n");
}

TEST_F(FileLoggerTest, WithoutOutputNothingIsWrittenAndAFailedOpenCanBeRetried) {
  FileLogger logger(folder.path() / "logs", clock.log_clock());
  // A record refused here is not kept for later: the file read at the end holds only "now".
  EXPECT_FALSE(logger.info("before open"));

  try {
    logger.open();
    FAIL() << "the folder does not exist";
  } catch (const LogFileError& e) {
    // The message must name the file and give the system's reason, since it is what the caller has
    // to report.
    EXPECT_THAT(e.what(), HasSubstr((folder.path() / "logs" / "app.log").string()));
    EXPECT_THAT(e.what(), HasSubstr("No such file or directory"));
  }
  EXPECT_FALSE(logger.has_output());
  EXPECT_FALSE(logger.info("still nothing"));

  fs::create_directory(folder.path() / "logs");
  logger.open();
  EXPECT_TRUE(logger.has_output());
  EXPECT_TRUE(logger.info("now"));
  EXPECT_TRUE(logger.flush());
  EXPECT_EQ(read_file(folder.path() / "logs" / "app.log"), "2025-01-31 08:30:05 [INFO] now\n");
}

TEST_F(FileLoggerTest, RotatesAtTheFirstRecordAtOrAfterLocalMidnight) {
  FileLogger logger = make_logger();
  logger.open();
  logger.info("morning");
  // The clock moves on without a flush, so "morning" may still be queued. Its stamp and its day
  // must come from the time of the call, not from the time the writer reaches it.
  clock.set(local(JAN_31, 23, 59, 59));
  logger.info("last of the day");
  // Exactly 00:00:00, which already belongs to the new day.
  clock.set(local(FEB_1));
  logger.info("first of the next");
  logger.flush();

  EXPECT_EQ(read_file(folder.path() / "app.log.2025-01-31"),
            "2025-01-31 08:30:05 [INFO] morning\n2025-01-31 23:59:59 [INFO] last of the day\n");
  EXPECT_EQ(log_text(), "2025-02-01 00:00:00 [INFO] first of the next\n");

  // No timer: after quiet days the backup carries the date of the day that was written.
  clock.set(local(2025y / February / 5, 9));
  logger.info("after a quiet spell");
  logger.flush();
  EXPECT_EQ(read_file(folder.path() / "app.log.2025-02-01"),
            "2025-02-01 00:00:00 [INFO] first of the next\n");
  EXPECT_EQ(log_text(), "2025-02-05 09:00:00 [INFO] after a quiet spell\n");
}

TEST_F(FileLoggerTest, FirstRotationPointComesFromTheExistingFilesModificationTime) {
  write_file(log_path(), "old day\n");
  // Last written on 30 January, so rotation was due at midnight on the 31st. The clock stands two
  // days after that, and the backup must still be named after the 30th, not after the day before
  // the start.
  set_mtime(log_path(), local(JAN_30, 17));
  clock.set(local(FEB_2, 10));
  FileLogger logger = make_logger();
  logger.open();
  logger.info("Program started");
  logger.flush();

  EXPECT_EQ(read_file(folder.path() / "app.log.2025-01-30"), "old day\n");
  EXPECT_EQ(log_text(), "2025-02-02 10:00:00 [INFO] Program started\n");
}

TEST_F(FileLoggerTest, AFileWrittenEarlierTodayIsContinued) {
  write_file(log_path(), "this morning\n");
  // One second after midnight is the near edge of today: the next rotation is due on 1 February,
  // so the 08:30:05 record joins this file.
  set_mtime(log_path(), local(JAN_31, 0, 0, 1));
  FileLogger logger = make_logger();
  logger.open();
  logger.info("later");
  logger.flush();
  EXPECT_EQ(log_text(), "this morning\n2025-01-31 08:30:05 [INFO] later\n");
  EXPECT_EQ(file_names(), std::vector<std::string>{"app.log"});
}

// Seven backups, the 23rd to the 29th, exist already. Rotating the file of the 30th makes eight,
// so the 23rd has to go. The four other names are not app.log plus a full date with nothing after
// it, and must be neither counted nor deleted.
TEST_F(FileLoggerTest, KeepsTheSevenNewestBackupsAndLeavesOtherNamesAlone) {
  for (int day = 23; day <= 29; ++day)
    write_file(folder.path() / ("app.log.2025-01-" + std::to_string(day)), "backup\n");
  for (const char* other : {"app.log.old", "app.log.2025-1-1", "app.log.2024-12-31.txt", "notes"})
    write_file(folder.path() / other, "keep\n");
  write_file(log_path(), "day 30\n");
  set_mtime(log_path(), local(JAN_30, 12));

  FileLogger logger = make_logger();
  logger.open();
  logger.info("rotate");
  logger.flush();

  // The names stand in sorted order, where "2025-01-30" comes before "2025-1-1" because '0' sorts
  // before '1'.
  EXPECT_EQ(file_names(), (std::vector<std::string>{
                              "app.log", "app.log.2024-12-31.txt", "app.log.2025-01-24",
                              "app.log.2025-01-25", "app.log.2025-01-26", "app.log.2025-01-27",
                              "app.log.2025-01-28", "app.log.2025-01-29", "app.log.2025-01-30",
                              "app.log.2025-1-1", "app.log.old", "notes"}));
}

// Renaming over the existing backup would lose its content, so the log is added to its end
// instead.
TEST_F(FileLoggerTest, ABackupWithTheSameDateGetsTheFileAppended) {
  write_file(folder.path() / "app.log.2025-01-30", "first copy\n");
  write_file(log_path(), "second copy\n");
  set_mtime(log_path(), local(JAN_30, 12));
  FileLogger logger = make_logger();
  logger.open();
  logger.info("new day");
  logger.flush();

  EXPECT_EQ(read_file(folder.path() / "app.log.2025-01-30"), "first copy\nsecond copy\n");
  EXPECT_EQ(log_text(), "2025-01-31 08:30:05 [INFO] new day\n");
}

TEST_F(FileLoggerTest, AFailedRotationLosesNothingAndIsTriedAgainAtTheNextRecord) {
  // A folder in the backup's place cannot take the file.
  fs::create_directory(folder.path() / "app.log.2025-01-30");
  write_file(log_path(), "day 30\n");
  set_mtime(log_path(), local(JAN_30, 12));
  FileLogger logger = make_logger();
  logger.open();

  // The refused rotation does not hold the record back: it goes into the old file and flush()
  // succeeds, with the trouble visible only in last_error().
  EXPECT_TRUE(logger.info("kept while blocked"));
  EXPECT_TRUE(logger.flush());
  EXPECT_THAT(logger.last_error(), HasSubstr("app.log.2025-01-30"));
  EXPECT_EQ(log_text(), "day 30\n2025-01-31 08:30:05 [INFO] kept while blocked\n");

  fs::remove(folder.path() / "app.log.2025-01-30");
  // This record brings on the second try. The backup keeps the date of the 30th although it now
  // also holds a line of the 31st, as that line was written to the old file.
  EXPECT_TRUE(logger.info("unblocked"));
  EXPECT_TRUE(logger.flush());
  EXPECT_EQ(read_file(folder.path() / "app.log.2025-01-30"),
            "day 30\n2025-01-31 08:30:05 [INFO] kept while blocked\n");
  EXPECT_EQ(log_text(), "2025-01-31 08:30:05 [INFO] unblocked\n");
}

TEST_F(FileLoggerTest, AFullDiskKeepsTheRecordUntilThereIsRoomAgain) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  // Each write to /dev/full fails for lack of space, while opening it succeeds. The link thus
  // gives a real full disk without filling one.
  fs::create_symlink("/dev/full", log_path());
  FileLogger logger = make_logger();
  logger.open();

  // True means that the record was accepted, not that it is on disk; flush() tells the difference.
  EXPECT_TRUE(logger.info("kept through a full disk"));
  EXPECT_FALSE(logger.flush());
  EXPECT_THAT(logger.last_error(), HasSubstr("No space left on device"));

  // With the link gone, the path has to be opened anew for the records to land in an ordinary
  // file, as the device itself still refuses writes. The waiting record must come out ahead of the
  // new one.
  fs::remove(log_path());
  EXPECT_TRUE(logger.info("room again"));
  EXPECT_TRUE(logger.flush());
  EXPECT_EQ(log_text(),
            "2025-01-31 08:30:05 [INFO] kept through a full disk\n"
            "2025-01-31 08:30:05 [INFO] room again\n");
}

// The file ends without a line feed, as after a crash in the middle of a write. One has to be
// added first, or "whole" would continue the cut line.
TEST_F(FileLoggerTest, ATornLastLineIsNotContinuedByTheNextRecord) {
  write_file(log_path(), "2025-01-31 08:00:00 [INFO] cut sh");
  FileLogger logger = make_logger();
  logger.open();
  logger.info("whole");
  logger.flush();
  EXPECT_EQ(log_text(), "2025-01-31 08:00:00 [INFO] cut sh\n2025-01-31 08:30:05 [INFO] whole\n");
}

TEST_F(FileLoggerTest, RecordsFromManyThreadsNeverInterleave) {
  FileLogger logger = make_logger();
  logger.open();
  constexpr int threads = 4;
  constexpr int records = 300;
  // A long second line gives two records more room to mix, should a record not be written in one
  // piece.
  const std::string long_text(500, 'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < records; ++i)
        logger.error("thread " + std::to_string(t), long_text + std::to_string(i));
    });
  for (auto& writer : writers) writer.join();
  EXPECT_TRUE(logger.flush());

  std::istringstream lines(log_text());
  std::string header;
  std::string description;
  int count = 0;
  // Reads header and description in pairs, so a single misplaced line breaks the checks that
  // follow. The order of the threads' records is left open; the total must be 4 * 300 = 1200.
  while (std::getline(lines, header)) {
    ASSERT_TRUE(std::getline(lines, description));
    // No character classes: GoogleTest's regular expressions on Windows are the simple kind.
    const std::string_view prefix = "2025-01-31 08:30:05 [ERROR] thread ";
    EXPECT_TRUE(header.size() == prefix.size() + 1 && header.starts_with(prefix) &&
                header.back() >= '0' && header.back() <= '3')
        << header;
    EXPECT_EQ(description.substr(0, long_text.size()), long_text);
    ++count;
  }
  EXPECT_EQ(count, threads * records);
}

// The file stops taking writes: when the new day's file cannot be created, when a write fails,
// when the finished day's file cannot be renamed. The caller never waits; the records wait in
// order and reach the file once it takes writes again; the operator hears once of the failure
// and once of the recovery. Only what can clear by waiting (Windows: a file another program
// holds) is tried again with pauses; on Linux permissions, a read-only mount or an immutable
// file are not.
TEST_F(FileLoggerTest, RecordsWaitForAFileThatTakesNoWritesAndReachItInOrder) {
  struct Case {
    const char* what;
    LogOp op;
    std::error_code error;
    // Whether Windows repeats the try with pauses. It matters for open and rename rows only, since
    // tries of a write are not counted.
    bool waited_for_on_windows;
  };
  const Case cases[] = {
      {"new file refused: permissions", LogOp::open, posix_error(std::errc::permission_denied),
       true},
      {"new file refused: read-only mount", LogOp::open,
       posix_error(std::errc::read_only_file_system), false},
      {"new file refused: immutable", LogOp::open, posix_error(std::errc::operation_not_permitted),
       false},
      {"new file refused: held by another program", LogOp::open,
       windows_error(WIN_SHARING_VIOLATION), true},
      {"write fails: disk full", LogOp::write, posix_error(std::errc::no_space_on_device), false},
      {"write fails: region locked", LogOp::write, windows_error(WIN_LOCK_VIOLATION), false},
      {"rename refused: permissions", LogOp::rename, posix_error(std::errc::permission_denied),
       true},
      {"rename refused: held by another program", LogOp::rename, windows_error(WIN_ACCESS_DENIED),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    FaultyLogOps ops;
    NoticeList notices;
    // The clock belongs to the fixture, and an earlier row may have left it in February.
    clock.set(local(JAN_31, 8, 30, 5));
    // Declared last, so the logger goes first, while the folder, the fault state and the notice
    // list its writer uses still exist.
    FileLogger logger(dir.path(), clock.log_clock(), ops.options());
    logger.set_notice(notices.sink());
    logger.open();
    logger.info("before");
    // "before" has to be on disk before the fault is set, or it would be caught up in the failure.
    ASSERT_TRUE(logger.flush());

    // Past midnight the file is renamed and a new one created.
    if (c.op != LogOp::write) clock.set(local(FEB_1, 0, 0, 1));
    ops.fail(c.op, c.error);
    EXPECT_TRUE(logger.info("kept 1"));
    EXPECT_TRUE(logger.info("kept 2"));
    // A failed rename leaves logging in the old file: nothing waits.
    const bool written_anyway = c.op == LogOp::rename;
    // For open and write faults the records are still waiting, so flush() reports false.
    EXPECT_EQ(logger.flush(), written_anyway);
    // Drops the tries made for the first two records, so that the counts below cover a single
    // round: one more record and one flush.
    ops.reset_counts();
    EXPECT_TRUE(logger.info("kept 3"));
    EXPECT_EQ(logger.flush(), written_anyway);
    // On Windows a row marked as waited for gives 1 first try + 3 repeats = 4; everything else
    // gives 1.
    const int attempts = c.waited_for_on_windows && ON_WINDOWS ? 1 + FaultyLogOps::BUSY_RETRIES : 1;
    if (c.op == LogOp::open) {
      EXPECT_EQ(ops.opens(), attempts);
    } else if (c.op == LogOp::rename) {
      EXPECT_EQ(ops.renames(), attempts);
    }
    // Several tries have failed by now, yet there is one notice: it marks the start of the
    // trouble, not each failure.
    ASSERT_EQ(notices.texts().size(), 1u);
    EXPECT_THAT(notices.texts()[0], HasSubstr(c.error.message()));
    EXPECT_THAT(logger.last_error(), HasSubstr(c.error.message()));

    ops.heal();
    EXPECT_TRUE(logger.info("after"));
    EXPECT_TRUE(logger.flush());
    const std::string morning = lines_of("2025-01-31 08:30:05", {"before"});
    const std::string night = "2025-02-01 00:00:01";
    const fs::path log = dir.path() / "app.log";
    const fs::path backup = dir.path() / "app.log.2025-01-31";
    switch (c.op) {
      case LogOp::open:
        // The rename had worked before the new file was refused, so the morning is already in the
        // backup and the waiting records start the new file in order.
        EXPECT_EQ(read_file(backup), morning);
        EXPECT_EQ(read_file(log), lines_of(night, {"kept 1", "kept 2", "kept 3", "after"}));
        break;
      case LogOp::write:
        EXPECT_FALSE(fs::exists(backup));
        // The clock stayed on 31 January for write faults, so nothing was rotated and all records
        // share one file.
        EXPECT_EQ(read_file(log), lines_of("2025-01-31 08:30:05",
                                           {"before", "kept 1", "kept 2", "kept 3", "after"}));
        break;
      case LogOp::rename:
        // While the rename was refused, the records of 1 February went into the old file and move
        // to the backup with it. Only "after", whose rotation succeeded, opens the new file.
        EXPECT_EQ(read_file(backup), morning + lines_of(night, {"kept 1", "kept 2", "kept 3"}));
        EXPECT_EQ(read_file(log), lines_of(night, {"after"}));
        break;
    }
    ASSERT_EQ(notices.texts().size(), 2u);
    // The Thai text says that writing is possible again.
    EXPECT_THAT(notices.texts()[1], HasSubstr("เขียนได้อีกครั้ง:"));
  }
}

TEST_F(FileLoggerTest, PastTheBoundTheOldestWaitingRecordsAreDroppedAndCounted) {
  FaultyLogOps ops;
  NoticeList notices;
  FileLoggerOptions options = ops.options();
  // With room for three, the five records below push out r1 and r2: 5 - 3 = 2 dropped.
  options.max_waiting = 3;
  FileLogger logger(folder.path(), clock.log_clock(), options);
  logger.set_notice(notices.sink());
  logger.open();
  logger.info("before");
  ASSERT_TRUE(logger.flush());

  clock.set(local(FEB_1, 0, 0, 1));
  ops.fail(LogOp::open, posix_error(std::errc::permission_denied));
  for (const char* text : {"r1", "r2", "r3", "r4", "r5"}) EXPECT_TRUE(logger.info(text));
  EXPECT_FALSE(logger.flush());
  ops.heal();
  // No new record is needed for recovery; flush() alone makes the writer try again.
  EXPECT_TRUE(logger.flush());

  // The dropped count stands first, where the lost records would have been. "before" is missing
  // here because the rotation moved it to the backup.
  EXPECT_EQ(log_text(),
            "2025-02-01 00:00:01 [ERROR] 2 log records were dropped, oldest first, while the log "
            "file could not be written\n" +
                lines_of("2025-02-01 00:00:01", {"r3", "r4", "r5"}));
  ASSERT_EQ(notices.texts().size(), 2u);
  // The recovery notice also carries the number of lines lost.
  EXPECT_THAT(notices.texts()[1], HasSubstr("2 บรรทัด"));
}

TEST_F(FileLoggerTest, RecordsStillQueuedWhenTheLoggerGoesAreWritten) {
  constexpr int records = 2000;
  {
    FileLogger logger = make_logger();
    logger.open();
    for (int i = 0; i < records; ++i) logger.info("record " + std::to_string(i));
  }
  std::istringstream lines(log_text());
  int count = 0;
  // The running count is also the number expected in the line, so a lost, doubled or reordered
  // record fails here.
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_EQ(line, "2025-01-31 08:30:05 [INFO] record " + std::to_string(count));
  EXPECT_EQ(count, records);
}

}  // namespace
}  // namespace varnock::shell
