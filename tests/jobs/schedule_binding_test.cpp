/*
 * Checks how job records become scheduler entries: which times and days give an entry, what is
 * logged, and when the entries fire. The fixture runs a real Scheduler on a clock the test moves;
 * records go into a document or straight to _schedule_job, and run_job notes each fire with its
 * record. The fires are kept under a mutex, while the log lines are written by the test's own
 * thread. Cases about firing schedule first, then move the clock and compare the fires noted.
 */
#include "jobs/schedule_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/jobs/manual_clock.h"

namespace varnock::jobs {
namespace {

using namespace std::chrono_literals;
using TimePoint = Clock::time_point;
using config::Json;

// 2024-06-03 is a Monday; Bangkok is UTC+7.
TimePoint bangkok(int day, int hour, int minute) {
  // Day 0 is the Monday, 4 the Friday and 7 the next Monday. bangkok(0, 0, 0) is Sunday 17:00 UTC.
  const TimePoint monday = std::chrono::sys_days{std::chrono::year{2024} / 6 / 3};
  return monday + std::chrono::days{day} + std::chrono::hours{hour - 7} +
         std::chrono::minutes{minute};
}

// The binding as the main window uses it: a scheduler on a clock the test moves, a run log and a
// run function that records which record fired when.
class ScheduleBindingTest : public ::testing::Test {
 protected:
  struct Fire {
    config::JobRecord record;
    TimePoint at;
  };

  void SetUp() override {
    scheduler.start();
    clock->settle();
  }

  // Stores the record without scheduling it and returns the document's own handle, which
  // fire_times() later compares.
  config::JobRecord add(Json record) {
    doc.jobs().push_back(config::make_record(std::move(record)));
    return doc.jobs().back();
  }
  void schedule(const config::JobRecord& job) { _schedule_job(scheduler, job, logmsg, run_job); }
  void reschedule() { reschedule_all(scheduler, doc, logmsg, run_job); }

  std::vector<TimePoint> fire_times(const config::JobRecord& job) {
    std::lock_guard lock(mutex);
    std::vector<TimePoint> times;
    for (const auto& fire : fires) {
      // Compares pointers, so two jobs with the same name and contents are told apart.
      if (fire.record == job) times.push_back(fire.at);
    }
    return times;
  }

  // Has to stand before `scheduler`: members are initialised in order of declaration, and the
  // scheduler is built from this clock.
  std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(bangkok(0, 0, 0));
  Scheduler scheduler{clock};
  config::Document doc{Json{{"jobs", Json::array()}}};
  std::mutex mutex;
  std::vector<Fire> fires;
  std::vector<std::string> lines;  // written on this (the "UI") thread only
  LogFn logmsg = [this](const std::string& line) { lines.push_back(line); };
  // Notes the clock's time at the call and not the fire time passed in, so an entry that fires
  // late shows.
  RunFn run_job = [this](const config::JobRecord& record, Clock::time_point) {
    std::lock_guard lock(mutex);
    fires.push_back({record, clock->now()});
  };
};

TEST_F(ScheduleBindingTest, ScheduleLineListsTokensAndDaysAsStored) {
  struct Case {
    Json record;
    std::string line;
  };
  // The line repeats what the record holds, valid or not: "25:00" appears although it gives no
  // entry, and "funday" is not altered. Missing or empty days read as every day; a missing name
  // gets a placeholder, an empty one stays empty.
  const Case cases[] = {
      {{{"name", "A"}, {"days", {"จันทร์"}}, {"times", {"08:30", "*"}}},
       "ตั้งตาราง: A -> 08:30,* จันทร์"},
      {{{"name", "A"}, {"days", {"mon", "fri"}}, {"times", {"08:30"}}},
       "ตั้งตาราง: A -> 08:30 mon,fri"},
      {{{"name", "A"}, {"days", Json::array()}, {"times", {"7:05"}}}, "ตั้งตาราง: A -> 7:05 ทุกวัน"},
      {{{"name", "A"}, {"times", {"25:00"}}}, "ตั้งตาราง: A -> 25:00 ทุกวัน"},
      {{{"name", "A"}, {"days", {"funday"}}, {"times", {"8:30", "xx"}}},
       "ตั้งตาราง: A -> 8:30,xx funday"},
      {{{"times", {"08:30"}}}, "ตั้งตาราง: (ไม่ระบุ) -> 08:30 ทุกวัน"},
      {{{"name", ""}, {"times", {"08:30"}}}, "ตั้งตาราง:  -> 08:30 ทุกวัน"},
      {{{"name", "A"}}, "ตั้งตาราง: A ->  ทุกวัน"},
  };
  for (const auto& c : cases) {
    lines.clear();
    schedule(config::make_record(c.record));
    EXPECT_EQ(lines, std::vector{c.line}) << c.record.dump();
  }
}

TEST_F(ScheduleBindingTest, OneEntryPerValidDistinctToken) {
  struct Case {
    Json record;
    std::vector<std::string> tokens;  // of the entries made
  };
  const Case cases[] = {
      {{{"days", {"จันทร์"}}, {"times", {"08:30", "*"}}}, {"*", "08:30"}},
      {{{"times", {"08:30", "08:30"}}}, {"08:30"}},
      {{{"times", {"25:00", "8:60", "8", ":30", ""}}}, {}},
      // One minute written several ways is one entry.
      {{{"times", {"๐๘:๓๐", " 8 : 30 ", "+8:30", "08:30", "8:30", "0_8:30"}}}, {"08:30"}},
      {{{"times", {"7:05", "07:5", "007:05", "17:05"}}}, {"07:05", "17:05"}},
      // A day the trigger refuses costs the H:M tokens only.
      {{{"days", {"mon", "Monday"}}, {"times", {"08:30", "*"}}}, {"*"}},
      {{{"days", {""}}, {"times", {"08:30"}}}, {}},
  };
  for (const auto& c : cases) {
    // One scheduler serves the whole table, so the entries of the case before must go.
    scheduler.remove_all_jobs();
    const auto job = config::make_record(c.record);
    schedule(job);
    std::vector<std::string> expected;
    for (const auto& token : c.tokens) expected.push_back(schedule_entry_key(job, token));
    // With the record's address as common prefix the order follows the token, and "*" sorts before
    // the digits.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scheduler.keys(), expected) << c.record.dump();
  }
}

TEST_F(ScheduleBindingTest, EntryKeyNamesTheRecordObjectAndTheToken) {
  const auto a = config::make_record({{"times", {"08:30"}}});
  const auto b = config::make_record({{"times", {"08:30"}}});
  const std::string key = schedule_entry_key(a, "08:30");
  // The record's address is part of the key, so equal records keep separate entries. The token is
  // normalised first, so the same minute in Thai digits gives the same key.
  EXPECT_EQ(key, std::to_string(reinterpret_cast<std::uintptr_t>(a.get())) + "-08:30");
  EXPECT_NE(key, schedule_entry_key(b, "08:30"));
  EXPECT_EQ(schedule_entry_key(a, "๐๘:๓๐"), key);
  EXPECT_EQ(schedule_entry_key(a, "*"),
            std::to_string(reinterpret_cast<std::uintptr_t>(a.get())) + "-*");
}

TEST_F(ScheduleBindingTest, FiresOnTheRecordsDaysAndTimesInBangkok) {
  const auto monday_and_every_minute =
      add({{"name", "A"}, {"days", {"จันทร์"}}, {"times", {"08:30", "*"}}});
  const auto mon_fri = add({{"name", "B"}, {"days", {"mon", "fri"}}, {"times", {"08:30"}}});
  const auto every_day = add({{"name", "C"}, {"days", Json::array()}, {"times", {"7:05"}}});
  const auto twice = add({{"name", "D"}, {"times", {"08:30", "08:30"}}});
  const auto two_ways = add({{"name", "E"}, {"times", {"08:30", "8:30", "๐๘:๓๐", " 8 : 30"}}});
  _schedule_all_enabled_jobs(scheduler, doc, logmsg, run_job);
  clock->run_until(bangkok(7, 0, 0));

  const auto a = fire_times(monday_and_every_minute);
  // 7 * 24 * 60 is 10080: the first fire is at 00:01 and the last at midnight a week later, as the
  // start minute does not fire and the end minute does. The added 1 is the "08:30" entry, which
  // makes Monday 08:30 count twice.
  EXPECT_EQ(a.size(), std::size_t{7 * 24 * 60 + 1});  // every minute, plus Monday 08:30
  EXPECT_EQ(std::count(a.begin(), a.end(), bangkok(0, 8, 30)), 2);
  EXPECT_EQ(std::count(a.begin(), a.end(), bangkok(1, 8, 30)), 1);
  EXPECT_EQ(fire_times(mon_fri), (std::vector{bangkok(0, 8, 30), bangkok(4, 8, 30)}));
  std::vector<TimePoint> daily;
  for (int day = 0; day < 7; ++day) daily.push_back(bangkok(day, 7, 5));
  EXPECT_EQ(fire_times(every_day), daily);
  EXPECT_EQ(fire_times(twice).size(), 7u);  // once a day
  std::vector<TimePoint> half_past_eight;
  for (int day = 0; day < 7; ++day) half_past_eight.push_back(bangkok(day, 8, 30));
  // Four spellings but one entry: 7 fires, not 28.
  EXPECT_EQ(fire_times(two_ways), half_past_eight);
}

TEST_F(ScheduleBindingTest, OnlyEnabledRecordsAreScheduled) {
  // Each of these values counts as off, not just false; a record without "enabled" is on.
  const Json off_values[] = {false, nullptr, 0, "", Json::array(), Json::object()};
  for (const auto& off : off_values) add({{"name", "off"}, {"enabled", off}, {"times", {"*"}}});
  const auto absent = add({{"name", "on"}, {"times", {"*"}}});
  const auto on = add({{"name", "on"}, {"enabled", true}, {"times", {"*"}}});
  _schedule_all_enabled_jobs(scheduler, doc, logmsg, run_job);

  EXPECT_EQ(lines, (std::vector<std::string>{"ตั้งตาราง: on -> * ทุกวัน", "ตั้งตาราง: on -> * ทุกวัน"}));
  EXPECT_EQ(scheduler.keys().size(), 2u);
  clock->run_until(bangkok(0, 0, 1));
  EXPECT_EQ(fire_times(absent).size(), 1u);
  EXPECT_EQ(fire_times(on).size(), 1u);
}

TEST_F(ScheduleBindingTest, RescheduleAfterDeletingAJobDropsItsEntries) {
  const auto kept = add({{"name", "kept"}, {"times", {"*"}}});
  const auto deleted = add({{"name", "deleted"}, {"times", {"*", "00:05"}}});
  reschedule();
  clock->run_until(bangkok(0, 0, 2));
  // "*" has fired at 00:01 and 00:02; the 00:05 entry is still waiting, and the reschedule must
  // drop it too.
  ASSERT_EQ(fire_times(deleted).size(), 2u);

  doc.jobs().pop_back();
  lines.clear();
  reschedule();
  EXPECT_EQ(lines, (std::vector<std::string>{"ตั้งตาราง: kept -> * ทุกวัน", "รีสเกดูลใหม่แล้ว"}));
  clock->run_until(bangkok(0, 0, 10));
  EXPECT_EQ(fire_times(deleted).size(), 2u);
  // Two fires before the reschedule and eight after it: none lost, none doubled.
  EXPECT_EQ(fire_times(kept).size(), 10u);
}

TEST_F(ScheduleBindingTest, RescheduleWithNoJobsWritesOnlyItsLine) {
  add({{"name", "A"}, {"times", {"*"}}});
  _schedule_all_enabled_jobs(scheduler, doc, logmsg, run_job);
  doc.jobs().clear();
  lines.clear();
  // The old entry must go even though the document has nothing to put in its place.
  reschedule();
  EXPECT_EQ(lines, std::vector<std::string>{"รีสเกดูลใหม่แล้ว"});
  EXPECT_TRUE(scheduler.keys().empty());
}

TEST_F(ScheduleBindingTest, AnEntryFiresWithTheRecordItselfAsItIsThen) {
  const auto job = add({{"name", "A"}, {"sql", "SELECT 1"}, {"times", {"00:01"}}});
  _schedule_all_enabled_jobs(scheduler, doc, logmsg, run_job);
  (*job)["sql"] = "SELECT 2";  // saved from the editors after scheduling
  clock->run_until(bangkok(0, 0, 2));
  std::lock_guard lock(mutex);
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_EQ(fires[0].record.get(), job.get());
  // The entry shares the record and does not copy it, so the run gets the SQL as it stands when it
  // fires.
  EXPECT_EQ((*fires[0].record)["sql"], "SELECT 2");
}

}  // namespace
}  // namespace varnock::jobs
