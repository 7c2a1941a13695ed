// The run history's line format: every outcome and cause written and read back, damaged and
// foreign lines skipped, the latest record per job.
#include "jobs/run_history.h"

#include <gtest/gtest.h>

#include <chrono>

#include "jobs/scheduler_trigger.h"

namespace varnock::jobs {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

// 2024-06-03 08:30 in Bangkok (UTC+7).
const Clock::time_point FIRE = sys_days{std::chrono::year{2024} / 6 / 3} + 1h + 30min;

// Gives neighbouring times and counts different values: 3 s and 9 s after the fire time, 200 of
// 350 rows, 1 of 2 messages. Two of them swapped on writing or reading would show.
RunRecord record_of(RunOutcome outcome, RunCause cause) {
  RunRecord record;
  // The quotes, the line break and the Thai letters have to survive the JSON escaping.
  record.job = "ยอดผู้ป่วย \"OPD\"\n{x}";
  record.cause = cause;
  // A manual run has no fire time and only a retry has a non-zero attempt, so both forms of each
  // field are written and read.
  if (cause != RunCause::manual) record.fire_time = FIRE;
  record.attempt = cause == RunCause::retry ? 2 : 0;
  record.started = FIRE + 3s;
  record.ended = FIRE + 9s;
  record.rows_shown = 200;
  record.rows_total = 350;
  record.messages_sent = 1;
  record.messages_total = 2;
  record.file_sent = true;
  record.chart_sent = true;
  record.outcome = outcome;
  if (is_failure(outcome)) record.failure = "Can't connect to server on '127.0.0.1' (111)";
  record.line = "[ยอดผู้ป่วย] ส่งแล้ว (200/350 แถว) → OPD";
  return record;
}

// Compares field by field, so a mismatch names the field. A field added to RunRecord is covered
// only once it is set in record_of and compared here.
void expect_same(const RunRecord& read, const RunRecord& written) {
  EXPECT_EQ(read.job, written.job);
  EXPECT_EQ(read.cause, written.cause);
  EXPECT_EQ(read.fire_time, written.fire_time);
  EXPECT_EQ(read.attempt, written.attempt);
  EXPECT_EQ(read.started, written.started);
  EXPECT_EQ(read.ended, written.ended);
  EXPECT_EQ(read.rows_shown, written.rows_shown);
  EXPECT_EQ(read.rows_total, written.rows_total);
  EXPECT_EQ(read.messages_sent, written.messages_sent);
  EXPECT_EQ(read.messages_total, written.messages_total);
  EXPECT_EQ(read.file_sent, written.file_sent);
  EXPECT_EQ(read.chart_sent, written.chart_sent);
  EXPECT_EQ(read.outcome, written.outcome);
  EXPECT_EQ(read.failure, written.failure);
  EXPECT_EQ(read.line, written.line);
}

TEST(RunHistory, EveryOutcomeAndCauseIsReadBackAsWritten) {
  const RunOutcome outcomes[] = {
      RunOutcome::sent,      RunOutcome::failed, RunOutcome::skipped,  RunOutcome::nothing_to_send,
      RunOutcome::no_target, RunOutcome::missed, RunOutcome::cut_short};
  const RunCause causes[] = {RunCause::scheduled, RunCause::manual, RunCause::retry,
                             RunCause::missed};
  for (RunOutcome outcome : outcomes) {
    for (RunCause cause : causes) {
      SCOPED_TRACE(std::string(run_outcome_name(outcome)) + " / " +
                   std::string(run_cause_name(cause)));
      const RunRecord written = record_of(outcome, cause);
      const std::string line = run_history_line(written);
      // The job name holds a real line break, and the history is split at line ends: unescaped, it
      // would cut the record in two.
      EXPECT_EQ(line.find('\n'), std::string::npos) << "one record, one line";
      const auto read = read_run_history_line(line);
      ASSERT_TRUE(read);
      expect_same(*read, written);
    }
  }
}

TEST(RunHistory, TimesAreBangkokTimeAndReadFromAnyOffset) {
  const std::string line = run_history_line(record_of(RunOutcome::sent, RunCause::scheduled));
  EXPECT_NE(line.find(R"("fire_time":"2024-06-03T08:30:00+07:00")"), std::string::npos) << line;
  // The same instants in other notations: 03:30 at +02:00 is 01:30 UTC, as is 08:30 in Bangkok.
  // The line also leaves out the remaining fields, which must not stop it from being read.
  const auto utc = read_run_history_line(
      R"({"job":"a","outcome":"sent","start":"2024-06-03T01:30:03Z","fire_time":"2024-06-03T03:30:00+02:00"})");
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->started, FIRE + 3s);
  EXPECT_EQ(utc->fire_time, FIRE);
}

TEST(RunHistory, DamagedAndForeignLinesAreSkipped) {
  const std::string good = run_history_line(record_of(RunOutcome::failed, RunCause::scheduled));
  // Two good lines enclose the bad ones: half a JSON object, plain text, an unknown outcome, a
  // start that is no time, a job that is not a string, a JSON array, an empty line and bytes that
  // are not UTF-8. One bad line must not end the reading.
  const std::string text = good + "\n" + good.substr(0, good.size() / 2) +
                           "\n" +  // cut off by a power loss
                           "2024-06-03 08:30:05 [INFO] Program started\n" +  // app.log's line
                           R"({"job":"a","outcome":"exploded","start":"2024-06-03T08:30:00Z"})" +
                           "\n" + R"({"job":"a","outcome":"sent","start":"yesterday"})" + "\n" +
                           R"({"job":7,"outcome":"sent","start":"2024-06-03T08:30:00Z"})" + "\n" +
                           "[1,2,3]\n\r\n\xff\xfe\n" + good + "\r\n";
  const std::vector<RunRecord> records = read_run_history(text);
  ASSERT_EQ(records.size(), 2u);
  // This record came from the last line, which ends in "\r\n": the carriage return must not get in
  // the way.
  expect_same(records[1], record_of(RunOutcome::failed, RunCause::scheduled));
}

TEST(RunHistory, TheLatestRecordOfEachJobCounts) {
  RunRecord first = record_of(RunOutcome::failed, RunCause::scheduled);
  first.job = "a";
  RunRecord other = record_of(RunOutcome::sent, RunCause::manual);
  other.job = "b";
  RunRecord later = record_of(RunOutcome::sent, RunCause::retry);
  later.job = "a";
  // The three records have the same start, so the place in the list decides: for "a" the retry
  // comes after the failed run and replaces it.
  const auto latest = last_runs({first, other, later});
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest.at("a").outcome, RunOutcome::sent);
  EXPECT_EQ(latest.at("a").cause, RunCause::retry);
  EXPECT_EQ(latest.at("b").cause, RunCause::manual);
}

TEST(RunHistory, TheLastRunCellNamesTheTimeAndTheOutcome) {
  const TimeZonePtr zone = load_time_zone(SCHEDULE_ZONE);
  ASSERT_TRUE(zone);
  struct Case {
    RunOutcome outcome;
    Clock::time_point now;
    const char* cell;
  };
  const Case cases[] = {
      {RunOutcome::sent, FIRE + 1h, "08:30 ✓ ส่งแล้ว"},
      {RunOutcome::failed, FIRE + 1h, "08:30 ✗ ล้มเหลว"},
      {RunOutcome::skipped, FIRE + 1h, "08:30 – ข้าม"},
      {RunOutcome::missed, FIRE + 1h, "08:30 ⏸ ข้ามรอบ"},
      {RunOutcome::cut_short, FIRE + 1h, "08:30 ✗ ส่งไม่ครบ"},
      {RunOutcome::sent, FIRE + 24h, "03/06 08:30 ✓ ส่งแล้ว"},
  };
  // At FIRE + 1h it is still 3 June in Bangkok and the time alone is shown; at FIRE + 24h it is 4
  // June, so the cell adds day and month.
  for (const Case& c : cases) {
    EXPECT_EQ(last_run_cell(record_of(c.outcome, RunCause::scheduled), *zone, c.now), c.cell);
  }
  // A run by hand has no fire time: its start counts.
  EXPECT_EQ(last_run_cell(record_of(RunOutcome::sent, RunCause::manual), *zone, FIRE),
            "08:30 ✓ ส่งแล้ว");
}

}  // namespace
}  // namespace varnock::jobs
