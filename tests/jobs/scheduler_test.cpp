/*
 * Checks when triggers fall due, then drives a Scheduler with a hand-moved clock to see which
 * entries fire, at what moment and with which record. A test adds entries, moves the clock, then
 * reads a log that callbacks from the scheduler's thread have filled under a mutex. Moving with
 * run_until gives fires at their own times, while advance_to jumps and so makes them late or
 * missed. Further tests cover what is told about sleeps and missed fires, and the Thai lines made
 * from them. Schedule moments are written as Bangkok wall times through bangkok().
 */
#include "jobs/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jobs/missed_fire_line.h"
#include "jobs/sleep_line.h"
#include "tests/jobs/manual_clock.h"
#include "tests/support/computer_zone.h"
#include "util/local_time.h"

namespace varnock::jobs {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;
using TimePoint = Clock::time_point;

// 2024-06-03 is a Monday. Bangkok is UTC+7 all year.
TimePoint bangkok(int day, int hour, int minute, std::chrono::milliseconds extra = 0ms) {
  // This is midnight UTC, so taking 7 from the hour turns a Bangkok time into UTC: bangkok(0, 8,
  // 30) is Monday 01:30 UTC. The hour may go negative, as in bangkok(1, 0, 0), which is Monday
  // 17:00 UTC. Days count from Monday as 0, so 4 is Friday and 7 the next Monday.
  const TimePoint monday = sys_days{std::chrono::year{2024} / 6 / 3};
  return monday + std::chrono::days{day} + std::chrono::hours{hour - 7} +
         std::chrono::minutes{minute} + extra;
}

TimeZonePtr bangkok_zone() {
  return load_time_zone(SCHEDULE_ZONE);
}

// EXPECT_TRUE only records a refusal, because ASSERT_TRUE cannot be used in a function that
// returns a value. Callers must therefore pass fields that Trigger::cron accepts.
Trigger cron(std::string_view days, int hour, int minute) {
  auto trigger = Trigger::cron(days, hour, minute, bangkok_zone());
  EXPECT_TRUE(trigger.has_value());
  return std::move(trigger).value();
}

// next_after is strict: from 08:30:00.000 and from 08:30:00.500 the every-minute trigger gives
// 08:31:00.000 alike. Were it to return its own argument, a scheduler that asks again from the
// time just fired would never move on.
TEST(ScheduleTrigger, NextFireTimeIsSecondZeroInBangkok) {
  struct Case {
    const char* what;
    std::optional<Trigger> trigger;
    TimePoint from;
    TimePoint expected;
  };
  const Case cases[] = {
      {"every minute, mid-minute", Trigger::every_minute(bangkok_zone()), bangkok(0, 8, 30, 500ms),
       bangkok(0, 8, 31)},
      {"every minute, strictly after", Trigger::every_minute(bangkok_zone()), bangkok(0, 8, 30),
       bangkok(0, 8, 31)},
      {"every minute, across midnight", Trigger::every_minute(bangkok_zone()),
       bangkok(0, 23, 59, 1ms), bangkok(1, 0, 0)},
      {"every day, later today", cron("*", 7, 5), bangkok(0, 6, 0), bangkok(0, 7, 5)},
      {"every day, strictly after", cron("*", 7, 5), bangkok(0, 7, 5), bangkok(1, 7, 5)},
      {"mon,fri from Monday noon", cron("mon,fri", 8, 30), bangkok(0, 12, 0), bangkok(4, 8, 30)},
      {"mon,fri from Friday noon", cron("mon,fri", 8, 30), bangkok(4, 12, 0), bangkok(7, 8, 30)},
      {"sun only, from Sunday after the time", cron("sun", 0, 0), bangkok(6, 0, 0, 1ms),
       bangkok(13, 0, 0)},
      {"midnight Bangkok is 17:00 UTC the day before", cron("tue", 0, 0), bangkok(0, 12, 0),
       bangkok(1, 0, 0)},
  };
  for (const auto& c : cases) {
    // Ends the test before the dereference below, which is undefined on an empty optional.
    ASSERT_TRUE(c.trigger) << c.what;
    EXPECT_EQ(c.trigger->next_after(c.from), c.expected) << c.what;
  }
}

// Days are "*" or lower-case three-letter names joined by bare commas. A repeated day is harmless,
// but a range, a space, a trailing comma or an empty list is refused. Hours run from 0 to 23 and
// minutes from 0 to 59, with both ends accepted.
TEST(ScheduleTrigger, CronRefusesFieldsOutOfRangeAndUnknownDays) {
  struct Case {
    const char* days;
    int hour;
    int minute;
    bool accepted;
  };
  const Case cases[] = {
      {"*", 0, 0, true},        {"*", 23, 59, true},        {"sun,mon,mon", 8, 30, true},
      {"*", 24, 0, false},      {"*", -1, 0, false},        {"*", 8, 60, false},
      {"*", 8, -1, false},      {"Mon", 8, 30, false},      {"mon-fri", 8, 30, false},
      {"", 8, 30, false},       {"mon,", 8, 30, false},     {"จันทร์", 8, 30, false},
      {"monday", 8, 30, false}, {"mon, fri", 8, 30, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trigger::cron(c.days, c.hour, c.minute, bangkok_zone()).has_value(), c.accepted)
        << c.days << " " << c.hour << ":" << c.minute;
  }
}

// The loader answers an unknown name with null, while the Scheduler constructor turns it into an
// exception, so a scheduler without a zone never comes to exist.
TEST(ScheduleTrigger, UnknownZoneIsRefused) {
  EXPECT_EQ(load_time_zone("Nowhere/Nothing"), nullptr);
  EXPECT_THROW(Scheduler(std::make_shared<SystemClock>(), "Nowhere/Nothing"),
               std::invalid_argument);
}

// Every fire the scheduler makes: the record fired and the clock's time at that moment.
class FireLog {
 public:
  // Keeps a reference, so the clock has to outlive the log.
  explicit FireLog(const test::ManualClock& clock) : clock_(clock) {}

  // The lambda ignores the time the scheduler passes and stamps the clock's own, which makes
  // lateness visible: an 08:30 job run at 08:34:10 is logged as 08:34:10. It captures this, so the
  // log must stay at its address for as long as the callback can be called.
  Scheduler::Callback callback() {
    return [this](const config::JobRecord& record, TimePoint) {
      std::lock_guard lock(mutex_);
      fires_.push_back({record, clock_.now()});
    };
  }
  // Matches by record and not by entry key, so two entries with equal records share one list. The
  // times come back in the order of the fires.
  std::vector<TimePoint> times_of(const config::JobRecord& record) const {
    std::lock_guard lock(mutex_);
    std::vector<TimePoint> times;
    for (const auto& fire : fires_) {
      if (fire.record == record) times.push_back(fire.at);
    }
    return times;
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return fires_.size();
  }

 private:
  struct Fire {
    config::JobRecord record;
    TimePoint at;
  };
  const test::ManualClock& clock_;
  // Callbacks write on the scheduler's thread while the test reads on its own. It is mutable so
  // that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<Fire> fires_;
};

// Each test starts at Monday 08:00 Bangkok time with the scheduler already running and no entries,
// so entries are added to a live scheduler and not before its start.
class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scheduler.start();
    clock->settle();
  }

  // Members are built in the order they are declared: the scheduler and the log both take the
  // clock, so it has to come first.
  std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(bangkok(0, 8, 0));
  Scheduler scheduler{clock};
  FireLog fires{*clock};
  // The two records differ in name so that FireLog can tell their fires apart.
  config::JobRecord job = config::make_record({{"name", "A"}});
  config::JobRecord other = config::make_record({{"name", "B"}});
};

TEST_F(SchedulerTest, FiresEachEntryAtItsTimesWithItsRecord) {
  scheduler.add_job("a", cron("mon,fri", 8, 30), fires.callback(), job);
  scheduler.add_job("b", Trigger::every_minute(scheduler.zone()), fires.callback(), other);
  // Ends half a minute after 08:31, so that fire is inside the run and 08:32 is outside it.
  clock->run_until(bangkok(7, 8, 31, 30s));

  EXPECT_EQ(fires.times_of(job),
            (std::vector{bangkok(0, 8, 30), bangkok(4, 8, 30), bangkok(7, 8, 30)}));
  const auto every_minute = fires.times_of(other);
  // Seven days of 1440 minutes plus 31 make 10111 fires. The start at 08:00 is not among them, as
  // a trigger fires strictly after. An assertion is used because front() and back() below need a
  // list that is not empty.
  ASSERT_EQ(every_minute.size(),
            std::size_t{7 * 24 * 60 + 31});  // 08:01 Monday .. 08:31 a week later
  EXPECT_EQ(every_minute.front(), bangkok(0, 8, 1));
  EXPECT_EQ(every_minute.back(), bangkok(7, 8, 31));
}

// The last add under a key wins with both its trigger and its record: nothing fires at 08:30 for
// the first record, and 09:00 fires once for the second.
TEST_F(SchedulerTest, AnEntryWithAnExistingKeyReplacesIt) {
  scheduler.add_job("same", cron("*", 8, 30), fires.callback(), job);
  scheduler.add_job("same", cron("*", 8, 30), fires.callback(), job);
  scheduler.add_job("same", cron("*", 9, 0), fires.callback(), other);
  EXPECT_EQ(scheduler.keys(), std::vector<std::string>{"same"});
  clock->run_until(bangkok(0, 10, 0));
  EXPECT_TRUE(fires.times_of(job).empty());
  EXPECT_EQ(fires.times_of(other), std::vector{bangkok(0, 9, 0)});
}

TEST_F(SchedulerTest, NothingFiresAfterRemovingAllEntries) {
  scheduler.add_job("a", Trigger::every_minute(scheduler.zone()), fires.callback(), job);
  clock->run_until(bangkok(0, 8, 2, 10s));
  // The fires so far are 08:01 and 08:02. The same count is expected a day later, which shows that
  // no fire planned before the removal slips through.
  ASSERT_EQ(fires.count(), 2u);
  scheduler.remove_all_jobs();
  EXPECT_TRUE(scheduler.keys().empty());
  clock->run_until(bangkok(1, 9, 0));
  EXPECT_EQ(fires.count(), 2u);
}

TEST_F(SchedulerTest, AFireTimeMissedByLessThanTheGraceFiresOnceLate) {
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  scheduler.add_job("b", Trigger::every_minute(scheduler.zone()), fires.callback(), other);
  // The computer slept from 08:00 and wakes 4 minutes after the report's time: one late fire
  // each, no burst of the minutes missed by the every-minute entry.
  clock->advance_to(bangkok(0, 8, 34, 10s));
  EXPECT_EQ(fires.times_of(job), std::vector{bangkok(0, 8, 34, 10s)});
  EXPECT_EQ(fires.times_of(other), std::vector{bangkok(0, 8, 34, 10s)});
  // One second past the next whole minute: the late fire did not upset the rhythm, and 08:35
  // brings the second fire.
  clock->run_until(bangkok(0, 8, 35, 1s));
  EXPECT_EQ(fires.times_of(other).size(), 2u);
}

TEST_F(SchedulerTest, AFireTimeLongPastIsSkippedAndTheNextOneStillFires) {
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  // One second beyond the grace is enough to lose the 08:30 fire. It is counted in skipped_fires,
  // and the entry stays in place for the next day.
  clock->advance_to(bangkok(0, 8, 30) + MISSED_FIRE_GRACE + 1s);
  EXPECT_TRUE(fires.times_of(job).empty());
  EXPECT_EQ(scheduler.skipped_fires(), 1u);
  clock->run_until(bangkok(1, 9, 0));
  EXPECT_EQ(fires.times_of(job), std::vector{bangkok(1, 8, 30)});
}

TEST_F(SchedulerTest, AClockSetBackALittleRepeatsNoFire) {
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  clock->run_until(bangkok(0, 8, 31));
  // Two minutes back, so the clock passes 08:30 a second time. The scheduler has to remember that
  // it has dealt with that time already, or the job would run twice.
  clock->advance_to(bangkok(0, 8, 29));
  clock->run_until(bangkok(0, 8, 32));
  EXPECT_EQ(fires.times_of(job), std::vector{bangkok(0, 8, 30)});
}

TEST_F(SchedulerTest, AClockSetBackFarStartsAfreshFromTheNewTime) {
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  clock->run_until(bangkok(3, 9, 0));   // Mon..Thu
  clock->advance_to(bangkok(0, 9, 0));  // the clock is put back to Monday
  clock->run_until(bangkok(1, 9, 0));
  // Four fires from Monday to Thursday, then Tuesday 08:30 once more after the clock went back.
  // Had the scheduler kept Thursday as the point it had reached, the job would have stayed silent
  // until Friday.
  EXPECT_EQ(fires.times_of(job).size(), 5u);
  EXPECT_EQ(fires.times_of(job).back(), bangkok(1, 8, 30));
}

// Counted from the moment of adding, 08:30:00.100, the next 08:30 is Tuesday's. The entry must
// instead be judged from the last time the thread dealt with, or a reschedule at the wrong moment
// would lose a day's run.
TEST_F(SchedulerTest, AnEntryAddedJustAfterItsTimeStillFiresForItOnce) {
  clock->advance_to(bangkok(0, 8, 29, 50s));
  // 08:30 has come but the thread has not woken yet when a reschedule adds the entry.
  clock->set_quietly(bangkok(0, 8, 30, 100ms));
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  // Lets the thread catch up with the quietly moved clock before the log is read.
  clock->settle();
  EXPECT_EQ(fires.times_of(job), std::vector{bangkok(0, 8, 30, 100ms)});

  // The thread has dealt with 08:30 now: a further reschedule does not fire it again.
  scheduler.remove_all_jobs();
  // Uses the other record so that a repeated fire could not be mistaken for the first one.
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), other);
  clock->run_until(bangkok(0, 8, 31));
  EXPECT_TRUE(fires.times_of(other).empty());
}

// Fire counts are not checked, since they depend on how the two threads interleave. What has to
// hold is that both finish and that the entries end in the state the last edit left.
TEST_F(SchedulerTest, EntriesChangeFromOtherThreadsWhileItFires) {
  const config::JobRecord records[] = {job, other};
  std::thread editor([&] {
    for (int round = 0; round < 200; ++round) {
      scheduler.remove_all_jobs();
      for (const auto& record : records) {
        // Both records go under one key, so the second add of a round replaces the first while the
        // clock is moving.
        scheduler.add_job(std::to_string(round % 3), Trigger::every_minute(scheduler.zone()),
                          fires.callback(), record);
      }
    }
  });
  clock->run_until(bangkok(0, 12, 0));
  // The lambda refers to locals of this test, so the thread must end before they do. It also makes
  // the keys final: the last round is 199, which clears everything and leaves just key "1", as 199
  // % 3 is 1.
  editor.join();
  EXPECT_EQ(scheduler.keys().size(), 1u);
}

// A job at 08:30 fires at 01:30 UTC whatever zone the computer is set to. On POSIX systems the
// test sets the computer's zone itself; the Windows suite runs with the computer set to another
// zone than Bangkok (scripts/test-windows).
TEST(SchedulerZone, TimesAreBangkokTimesWhateverTheComputersZone) {
  // Placed before the clock and the scheduler so that both are made under this zone. In June New
  // York is at UTC-4, so the expected fire is Sunday 21:30 there, another day as well as another
  // hour.
  test::ComputerZone computer_zone("America/New_York");

  auto clock = std::make_shared<test::ManualClock>(bangkok(0, 0, 0));
  FireLog fires{*clock};
  const auto job = config::make_record({{"name", "A"}});
  {
    // The inner block destroys the scheduler before the log and the clock it uses, and before the
    // fires are read.
    Scheduler scheduler{clock};
    scheduler.start();
    scheduler.add_job("a", cron("mon", 8, 30), fires.callback(), job);
    clock->run_until(bangkok(0, 9, 0));
  }
  const auto times = fires.times_of(job);
  ASSERT_EQ(times.size(), 1u);
  // Rounds down to midnight UTC, so the rest is the UTC time of day: 01:30, which is 08:30 less
  // seven hours.
  const auto day = std::chrono::floor<std::chrono::days>(times[0]);
  EXPECT_EQ(std::chrono::weekday(day), std::chrono::Monday);
  EXPECT_EQ(times[0] - day, std::chrono::hours(1) + std::chrono::minutes(30));
  // Guards the test itself: if the computer's local hour were 8 here, a scheduler that wrongly
  // used the computer's zone would pass too.
  EXPECT_NE(computer_zone.local_hour(times[0]), 8) << "the computer's zone must not be Bangkok's";
}

}  // namespace
}  // namespace varnock::jobs

namespace varnock::jobs {
namespace {

TEST_F(SchedulerTest, SkippedFireTimesAreReportedOncePerEntryWithTheFirstAndTheCount) {
  std::mutex mutex;
  std::vector<MissedFires> reports;
  // The handler is called from the scheduler's thread, so the list it fills has its own mutex.
  scheduler.set_missed_handler([&](const MissedFires& missed) {
    std::lock_guard lock(mutex);
    reports.push_back(missed);
  });
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  scheduler.add_job("b", Trigger::every_minute(scheduler.zone()), fires.callback(), other);
  scheduler.add_job("c", cron("*", 9, 30), fires.callback(), other);

  // Asleep from Monday 08:00 until Wednesday 09:00.
  clock->advance_to(bangkok(2, 9, 0));
  EXPECT_TRUE(fires.times_of(job).empty());
  // The every-minute entry runs once late, for 09:00 within the grace; the minutes before the
  // grace are reported, not run.
  EXPECT_EQ(fires.times_of(other), std::vector{bangkok(2, 9, 0)});
  {
    // Held only within this block. The handler takes the same mutex, so keeping it while the clock
    // moves again below would hold up the scheduler's thread.
    std::lock_guard lock(mutex);
    ASSERT_EQ(reports.size(), 3u);  // entry "c" too: Monday's and Tuesday's 09:30
    // Sorting by first missed time gives 08:01, 08:30 and 09:30, so the checks don't depend on the
    // order in which entries are reported.
    std::sort(reports.begin(), reports.end(),
              [](const MissedFires& a, const MissedFires& b) { return a.first < b.first; });
    EXPECT_EQ(reports[0].record, other);
    EXPECT_EQ(reports[0].first, bangkok(0, 8, 1));
    // Two days of 1440 minutes plus 54 make 2934. From 08:55 on, the times are at most five
    // minutes old at 09:00 and are covered by the single late fire.
    EXPECT_EQ(reports[0].count, 2u * 24 * 60 + 54);  // Monday 08:01 .. Wednesday 08:54
    EXPECT_EQ(reports[1].record, job);
    EXPECT_EQ(reports[1].first, bangkok(0, 8, 30));
    // Monday, Tuesday and Wednesday: at 09:00 the last 08:30 is half an hour old and past the
    // grace as well.
    EXPECT_EQ(reports[1].count, 3u);
    EXPECT_EQ(reports[2].first, bangkok(0, 9, 30));
    EXPECT_EQ(reports[2].count, 2u);
    reports.clear();
  }

  // Late by less than the grace: run, not reported.
  clock->advance_to(bangkok(3, 8, 34));
  EXPECT_EQ(fires.times_of(job), std::vector{bangkok(3, 8, 34)});
  std::lock_guard lock(mutex);
  // The other two entries do miss times between Wednesday and Thursday and may be reported, so
  // only the 08:30 job's record is checked.
  for (const MissedFires& missed : reports) EXPECT_NE(missed.record, job);
}

// What a scheduler told its sleep and missed-fire handlers, in the order it told them.
class SleepAndMissedLog {
 public:
  // Both handlers write to one list under one mutex, which keeps the order between sleeps and
  // missed fires. They capture this, so the log must not move or go while the scheduler can still
  // call them.
  explicit SleepAndMissedLog(Scheduler& scheduler) {
    scheduler.set_sleep_handler([this](TimePoint from, TimePoint to) {
      std::lock_guard lock(mutex_);
      events_.push_back({"sleep", from, to});
    });
    scheduler.set_missed_handler([this](const MissedFires& missed) {
      std::lock_guard lock(mutex_);
      // A missed fire has no end, so that field stays at its zero value; expected events write {}
      // there to compare equal.
      events_.push_back({"missed", missed.first, {}, missed.count});
    });
  }
  struct Event {
    std::string kind;
    TimePoint first;
    TimePoint to;
    std::uint64_t count = 0;
    bool operator==(const Event&) const = default;
  };
  // Empties the list as it returns it, so a second call shows only what was told since the first.
  std::vector<Event> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<Event> events_;
};

// sleep_for moves the wall clock without awake time, while advance_by moves both. Only a gap
// longer than SLEEP_NOTICE counts: a gap of exactly that length is no sleep, one second more is. A
// clock set back gives no sleep either.
TEST(SchedulerSleep, OnlyAWallClockRunningAheadOfTheAwakeTimeBySomeMinutesIsASleep) {
  using Step = std::function<void(test::ManualClock&)>;
  struct Case {
    const char* what;
    Step step;
    std::optional<std::pair<TimePoint, TimePoint>> sleep;
  };
  const TimePoint start = bangkok(0, 8, 0);
  const Case cases[] = {
      {"asleep three hours", [](auto& c) { c.sleep_for(3h); }, std::pair{start, start + 3h}},
      {"awake three hours", [](auto& c) { c.advance_by(3h); }, std::nullopt},
      {"asleep as long as a nap", [](auto& c) { c.sleep_for(SLEEP_NOTICE); }, std::nullopt},
      {"asleep a second longer than a nap", [](auto& c) { c.sleep_for(SLEEP_NOTICE + 1s); },
       std::pair{start, start + SLEEP_NOTICE + 1s}},
      {"clock set back three hours", [](auto& c) { c.advance_to(c.now() - 3h); }, std::nullopt},
      // Awake 20 s into the nap, then asleep: the length is exact, the ends as seen on waking.
      {"awake a moment, then asleep",
       [](auto& c) {
         // Moves the clock without waking the thread, whose last look was at 08:00:00. The sleep
         // must be told as 08:00:20 to 11:00:20, leaving out the 20 seconds spent awake.
         c.set_quietly(c.now() + 20s);
         c.sleep_for(3h);
       },
       std::pair{start + 20s, start + 20s + 3h}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clock = std::make_shared<test::ManualClock>(start);
    Scheduler scheduler{clock};
    // Sets the handlers before start(), so the thread's first look already has them.
    SleepAndMissedLog log(scheduler);
    scheduler.start();
    clock->settle();
    c.step(*clock);
    std::vector<SleepAndMissedLog::Event> expected;
    if (c.sleep) expected.push_back({"sleep", c.sleep->first, c.sleep->second});
    EXPECT_EQ(log.take(), expected);
    clock->advance_by(10min);  // the next looks see no sleep again
    EXPECT_TRUE(log.take().empty());
  }
}

TEST_F(SchedulerTest, ASleepIsToldOnceAndBeforeTheFiresItMissed) {
  SleepAndMissedLog log(scheduler);
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  // Asleep from 08:00 to 11:00; the nap ends as the computer wakes (Linux measures it on the
  // wall clock).
  clock->sleep_for(3h);
  using Event = SleepAndMissedLog::Event;
  // The sleep comes first so that a reader learns the cause before its effect. The 08:30 fire is
  // two and a half hours late, past the grace, and so it is reported and not run.
  EXPECT_EQ(log.take(), (std::vector<Event>{{"sleep", bangkok(0, 8, 0), bangkok(0, 11, 0)},
                                            {"missed", bangkok(0, 8, 30), {}, 1}}));
  clock->run_until(bangkok(1, 8, 31));
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(fires.times_of(job), std::vector{bangkok(1, 8, 30)});
}

TEST_F(SchedulerTest, AWakeAfterASleepLooksAtOnceInsteadOfFinishingTheNap) {
  SleepAndMissedLog log(scheduler);
  scheduler.add_job("a", cron("*", 8, 30), fires.callback(), job);
  // The nap runs on awake time (Windows): nothing looks until the resume notice wakes it.
  clock->sleep_quietly(3h);
  // Read before wake() so that the wait below can tell the nap after the new look from the earlier
  // ones. Once that nap begins, the look is over and its events are in the log.
  const std::uint64_t looks = clock->sleeps();
  EXPECT_TRUE(log.take().empty());
  scheduler.wake();
  ASSERT_TRUE(clock->wait_for_sleep_after(looks, 5s));
  using Event = SleepAndMissedLog::Event;
  EXPECT_EQ(log.take(), (std::vector<Event>{{"sleep", bangkok(0, 8, 0), bangkok(0, 11, 0)},
                                            {"missed", bangkok(0, 8, 30), {}, 1}}));
  scheduler.wake();  // a second notice of the same wake-up tells nothing new
  ASSERT_TRUE(clock->wait_for_sleep_after(looks + 1, 5s));
  EXPECT_TRUE(log.take().empty());
}

// A moment on the computer's own clock, June 2024.
TimePoint computer_time(int day, int hour, int minute, int second = 0) {
  // tm counts years from 1900 and months from 0, so 5 is June.
  std::tm fields{};
  fields.tm_year = 2024 - 1900;
  fields.tm_mon = 5;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // A negative value leaves it to the library to work out whether summer time applies.
  fields.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(*util::moment_of_local(fields));
}

// computer_time() reads the zone in force when it is called, so the zone is set before the cases
// are built. Seconds are dropped, not rounded: 07:45:30 is shown as 07:45. Each end gets a date on
// its own if its day differs from that of now.
TEST(SleepLine, ShowsBothEndsOnTheComputersClockWithTheDateWhereItIsNotToday) {
  // Unlike the schedule's Bangkok times, the log's stamps follow the computer's own zone.
  const test::ComputerZone zone("America/New_York");
  struct Case {
    TimePoint from, to, now;
    const char* expected;
  };
  const Case cases[] = {
      {computer_time(3, 2, 10), computer_time(3, 7, 45, 30), computer_time(3, 7, 46),
       "เครื่องพัก 02:10 – 07:45"},
      {computer_time(2, 23, 50), computer_time(3, 7, 45), computer_time(3, 7, 45),
       "เครื่องพัก 2024-06-02 23:50 – 07:45"},
      // Noticed just after midnight: neither end is today.
      {computer_time(2, 20, 0), computer_time(2, 23, 59), computer_time(3, 0, 0, 30),
       "เครื่องพัก 2024-06-02 20:00 – 2024-06-02 23:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(sleep_line(c.from, c.to, c.now), c.expected);
}

// The count includes the first time, so 3 reads as the first and 2 more, and 1 adds nothing. The
// date appears only when the first time is not on today's Bangkok date: 23:59 and 00:06 are 16:59
// and 17:06 of one UTC day, yet the line needs the date.
TEST(MissedFireLine, NamesTheFirstSkippedTimeInBangkokAndHowManyMore) {
  const config::Json record = {{"name", "รายชื่อผู้ป่วย"}, {"times", {"08:30"}}};
  struct Case {
    TimePoint first;
    std::uint64_t count;
    TimePoint now;
    const char* expected;
  };
  const Case cases[] = {
      {bangkok(0, 8, 30), 1, bangkok(0, 9, 0), "[รายชื่อผู้ป่วย] ข้ามรอบ 08:30 — เครื่องไม่ได้ทำงานตอนนั้น"},
      {bangkok(0, 8, 30), 3, bangkok(2, 9, 0),
       "[รายชื่อผู้ป่วย] ข้ามรอบ 2024-06-03 08:30 และอีก 2 รอบ — เครื่องไม่ได้ทำงานตอนนั้น"},
      // Just before midnight in Bangkok is already the next day in UTC, and the other way round.
      {bangkok(0, 23, 59), 1, bangkok(1, 0, 6),
       "[รายชื่อผู้ป่วย] ข้ามรอบ 2024-06-03 23:59 — "
       "เครื่องไม่ได้ทำงานตอนนั้น"},
      {bangkok(1, 0, 1), 1, bangkok(1, 6, 59), "[รายชื่อผู้ป่วย] ข้ามรอบ 00:01 — เครื่องไม่ได้ทำงานตอนนั้น"},
  };
  for (const Case& c : cases) {
    const MissedFires missed{config::make_record(record), c.first, c.count};
    EXPECT_EQ(missed_fire_line(record, missed, *bangkok_zone(), c.now), c.expected);
  }
}

}  // namespace
}  // namespace varnock::jobs
