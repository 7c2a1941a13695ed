// The computer's sleep as the main window's log tells it: one line per sleep, whether the
// scheduler's clock check or the system's resume notice (Windows) tells of it first, before the
// fires it missed, each logged once; and the scheduler looks at once when the computer wakes.
#include "ui/main_window/power_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/document.h"
#include "tests/jobs/manual_clock.h"
#include "tests/support/system_notice.h"
#include "tests/support/tk_harness.h"
#include "util/local_time.h"

namespace varnock::test {
namespace {

using namespace std::chrono_literals;
using jobs::Clock;

// 2024-06-03 at `hour`:00 on the computer's own clock.
Clock::time_point local(int hour) {
  std::tm fields{};
  fields.tm_year = 2024 - 1900;
  fields.tm_mon = 5;
  fields.tm_mday = 3;
  fields.tm_hour = hour;
  fields.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(*util::moment_of_local(fields));
}

class PowerWatchTest : public ::testing::Test {
 protected:
  PowerWatchTest() {
    tk.update();  // the root toplevel mapped, in its frame
    watch.emplace(tk.interp(), ".", scheduler,
                  [this](const std::string& line) { lines.push_back(line); });
    scheduler.set_missed_handler([this](const jobs::MissedFires& missed) {
      const std::string line = "missed " + std::to_string(missed.count);
      tk.interp().dispatcher().post([this, line] { lines.push_back(line); });
    });
    scheduler.add_job(
        "a", jobs::Trigger::every_minute(scheduler.zone()),
        [](const config::JobRecord&, Clock::time_point) {}, job);
    scheduler.start();
    clock->settle();
  }

  // Lets the UI thread take what the scheduler handed it.
  void settle_ui() {
    for (int i = 0; i < 5; ++i) {
      tk.update();
      std::this_thread::sleep_for(20ms);
    }
  }

  TkHarness tk;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(local(8));
  jobs::Scheduler scheduler{clock};
  config::JobRecord job = config::make_record({{"name", "A"}});
  std::vector<std::string> lines;
  std::optional<ui::PowerWatch> watch;
};

TEST_F(PowerWatchTest, ASleepTheClockShowsIsLoggedOnceBeforeTheMissedFires) {
  // As on Linux: the nap ends as the computer wakes, and no notice comes.
  clock->sleep_for(3h);
  EXPECT_TRUE(tk.run_until([&] { return lines.size() >= 2; }));
  settle_ui();
  // The every-minute entry fires once late; 08:01 .. 10:54, beyond the grace, are reported.
  const std::vector<std::string> expected = {"เครื่องพัก 08:00 – 11:00", "missed 174"};
  EXPECT_EQ(lines, expected);
  clock->advance_by(4min);  // awake: no sleep, and within the grace nothing missed
  settle_ui();
  EXPECT_EQ(lines, expected);
}

TEST_F(PowerWatchTest, TheResumeNoticeWakesTheSchedulerAndOneSleepGivesOneLine) {
  if (!send_system_notice(tk.interp(), ".", SystemNotice::suspend))
    GTEST_SKIP() << "X11 sends no sleep notices; the clock check covers it (test above)";
  ASSERT_TRUE(watch->listening());
  // Windows: the nap runs on awake time, so only the notice makes the scheduler look.
  clock->sleep_quietly(3h);
  const std::uint64_t looks = clock->sleeps();
  send_system_notice(tk.interp(), ".", SystemNotice::resume_automatic);
  ASSERT_EQ(lines, std::vector<std::string>{"เครื่องพัก 08:00 – 11:00"});  // the notice's own ends
  ASSERT_TRUE(clock->wait_for_sleep_after(looks, 5s)) << "the scheduler was not woken";
  // The scheduler saw the same sleep: its report is dropped, its missed fires follow.
  send_system_notice(tk.interp(), ".", SystemNotice::resume_by_user);
  settle_ui();
  EXPECT_EQ(lines, (std::vector<std::string>{"เครื่องพัก 08:00 – 11:00", "missed 174"}));
}

TEST_F(PowerWatchTest, ASuspendTooShortToMatterLogsNothing) {
  if (!send_system_notice(tk.interp(), ".", SystemNotice::suspend))
    GTEST_SKIP() << "X11 sends no sleep notices";
  clock->sleep_quietly(jobs::SLEEP_NOTICE);
  send_system_notice(tk.interp(), ".", SystemNotice::resume_automatic);
  settle_ui();
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace varnock::test
