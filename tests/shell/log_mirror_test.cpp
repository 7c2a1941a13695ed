/*
 * Checks where a log line goes once patch_logging has replaced a window's log operation: to the
 * pane with its line breaks kept, to the file flattened to one line, and to both with known
 * secrets masked. A fake window, a logger in a temporary folder and a clock set by hand make whole
 * texts comparable. The tests make the pane and the file fail separately, and flush the logger
 * before they read its file.
 */
#include "shell/log_mirror.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/shell/faulty_log_ops.h"
#include "tests/shell/temp_folder.h"
#include "tests/shell/test_clock.h"
#include "util/secret_filter.h"

namespace varnock::shell {
namespace {

using namespace varnock::shell::fixtures;
using namespace std::chrono_literals;
using std::chrono::January;

// The shape the main window offers: a log pane and a replaceable log operation.
class FakeWindow {
 public:
  // The hook captures this, so a window must stay where it was built: a copy's hook would still
  // fill the first window's pane.
  FakeWindow() {
    hook_ = [this](const std::string& line) {
      if (pane_fails) throw std::runtime_error("invalid command name \".log\"");
      pane.push_back(line);
    };
  }
  void logmsg(const std::string& line) { hook_(line); }
  LogMessageFn logmsg_hook() const { return hook_; }
  void set_logmsg_hook(LogMessageFn fn) { hook_ = std::move(fn); }

  std::vector<std::string> pane;
  bool pane_fails = false;

 private:
  LogMessageFn hook_;
};

static_assert(LogHookHost<FakeWindow>);

class LogMirrorTest : public ::testing::Test {
 protected:
  LogMirrorTest() {
    clock.set(local(2025y / January / 31, 8, 30, 5));
    logger.open();
  }
  std::string log_text() {
    logger.flush();
    return read_file(folder.path() / "app.log");
  }

  // The logger's initializer uses the folder and the clock, so both come before it; destruction
  // runs in reverse, so the logger ends while its folder still exists.
  TempFolder folder;
  ManualClock clock;
  FileLogger logger{folder.path(), clock.log_clock()};
  FakeWindow window;
};

TEST(FlattenLogLine, TurnsEachLineBreakIntoOneBlankAndTrims) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Each \r and each \n gives its own blank, so "a\r\nb" keeps two; the trimmed ends include
  // U+3000 and U+00A0, not only ASCII blanks.
  static constexpr Case cases[] = {
      {"a\nb", "a b"},
      {"a\r\nb", "a  b"},
      {"a\rb", "a b"},
      {" \n \r\n\t", ""},
      {"\u3000[งาน] ส่งแล้ว\u00a0\n", "[งาน] ส่งแล้ว"},
      {"a\n\nb\n", "a  b"},
  };
  for (const auto& c : cases) EXPECT_EQ(_flatten_log_line(c.line), c.message) << c.line;
}

TEST_F(LogMirrorTest, MirrorsOnlyLinesLoggedAfterPatching) {
  window.logmsg("scheduled while building");
  patch_logging(window, logger);
  window.logmsg("a\nb");
  // A line of blanks alone still makes a record, with an empty message.
  window.logmsg(" \r\n ");

  EXPECT_EQ(window.pane, (std::vector<std::string>{"scheduled while building", "a\nb", " \r\n "}));
  EXPECT_EQ(log_text(),
            "2025-01-31 08:30:05 [INFO] a b\n"
            "2025-01-31 08:30:05 [INFO] \n");
}

TEST_F(LogMirrorTest, AFailingPaneIsRecordedInTheFileAndHiddenFromTheCaller) {
  patch_logging(window, logger);
  window.pane_fails = true;
  EXPECT_NO_THROW(window.logmsg("[รายงาน] ส่งแล้ว"));
  // The line's own record precedes the error's; the exception's text follows on a line without
  // time or level.
  EXPECT_EQ(log_text(),
            "2025-01-31 08:30:05 [INFO] [รายงาน] ส่งแล้ว\n"
            "2025-01-31 08:30:05 [ERROR] GUI log failed\n"
            "invalid command name \".log\"\n");
}

TEST_F(LogMirrorTest, AFailingFileStillLetsTheLineReachThePane) {
  FileLogger without_output(folder.path() / "missing", clock.log_clock());
  patch_logging(window, without_output);
  window.logmsg("still shown");
  EXPECT_EQ(window.pane, std::vector<std::string>{"still shown"});
}

// The pane is where the operator learns that the file failed: once, not once per line, and once
// more when it takes writes again. Those two lines reach the file as well, in their place.
TEST_F(LogMirrorTest, AFileThatFailsIsReportedInThePaneOnceAndEveryPaneLineReachesTheFile) {
  FaultyLogOps ops;
  FileLogger failing{folder.path() / "other", clock.log_clock(), ops.options()};
  std::filesystem::create_directory(folder.path() / "other");
  failing.open();
  patch_logging(window, failing);

  // The failure starts after open, and the flush after each line gives "second" its own attempt on
  // a file that has already failed.
  ops.fail(LogOp::write, std::make_error_code(std::errc::no_space_on_device));
  window.logmsg("first");
  failing.flush();
  window.logmsg("second");
  failing.flush();
  ops.heal();
  window.logmsg("third");
  ASSERT_TRUE(failing.flush());
  // The recovery notice comes after the round that wrote: it waits for the next.
  ASSERT_TRUE(failing.flush());

  // The notice and the line that met the failure go on different threads: either may reach the
  // pane first.
  std::vector<std::string> pane = window.pane;
  const auto count = [&](const char* part) {
    return std::count_if(pane.begin(), pane.end(),
                         [&](const std::string& line) { return line.find(part) != line.npos; });
  };
  EXPECT_EQ(count("No space left on device"), 1);
  EXPECT_EQ(count("เขียนได้อีกครั้ง:"), 1);
  std::vector<std::string> lines;
  // Sizes are in bytes: "second" has 6, while either notice is far longer than 10, so this leaves
  // the three logged lines.
  std::copy_if(pane.begin(), pane.end(), std::back_inserter(lines),
               [](const std::string& line) { return line.size() < 10; });
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third"}));

  std::istringstream file(read_file(folder.path() / "other" / "app.log"));
  std::vector<std::string> written;
  // The prefix is 27 characters. An [ERROR] record would keep a leading blank here and no longer
  // equal its pane line, so the notices must be [INFO] too.
  for (std::string line; std::getline(file, line);)
    written.push_back(line.substr(std::string_view("2025-01-31 08:30:05 [INFO] ").size()));
  std::vector<std::string> written_lines;
  std::copy_if(written.begin(), written.end(), std::back_inserter(written_lines),
               [](const std::string& line) { return line.size() < 10; });
  EXPECT_EQ(written_lines, lines);  // in order
  // The notices may stand elsewhere in the pane than in the file, so the full comparison ignores
  // order but still counts duplicates.
  std::sort(pane.begin(), pane.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, pane);  // every pane line, once
}

TEST_F(LogMirrorTest, SecretsTheProgramKnowsReachNeitherThePaneNorTheFile) {
  util::process_secret_filter().remember("mirror/p@ss-42");
  patch_logging(window, logger);
  // The URL holds the secret percent-encoded (%2F for /, %40 for @), the second line holds it as
  // remembered: both forms must become ***.
  window.logmsg("proxy http://u:mirror%2Fp%40ss-42@h refused\nmirror/p@ss-42");
  EXPECT_EQ(window.pane, std::vector<std::string>{"proxy http://u:***@h refused\n***"});
  EXPECT_EQ(log_text(), "2025-01-31 08:30:05 [INFO] proxy http://u:***@h refused ***\n");
}

TEST_F(LogMirrorTest, AWindowWithoutLogOperationIsLeftAlone) {
  // With no operation to wrap, patch_logging must leave the hook empty.
  window.set_logmsg_hook(nullptr);
  patch_logging(window, logger);
  EXPECT_FALSE(window.logmsg_hook());
}

}  // namespace
}  // namespace varnock::shell
