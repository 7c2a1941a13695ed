// What one job run did, for the job table's "ล่าสุด" column, the run history (runs.jsonl), the
// second tries and the alerts. It holds no secret and none of the chat's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/schedule_zone.h"
#include "jobs/scheduler_clock.h"

namespace varnock::jobs {

// What started a run.
enum class RunCause { scheduled, manual, retry, missed };

enum class RunOutcome {
  sent,             // every message (and the file, when one was asked for) delivered
  failed,           // ended by a failure; `failure` says which
  skipped,          // no rows, and the job skips empty results
  nothing_to_send,  // the template gave no text
  no_target,        // no bot token or chat id anywhere
  missed,           // the fire time passed while the computer was off or asleep
  cut_short,        // the program ended while it was sending
};

// How a run is started: by the scheduler for a fire time, by "▶️TG", or as a second try.
struct RunStart {
  RunCause cause = RunCause::manual;
  // The fire time the run belongs to: the scheduled time (also kept by its retries and by a
  // missed fire); none for "▶️TG".
  std::optional<Clock::time_point> fire_time;
  // 0 for a first run; k for the k-th second try.
  int attempt = 0;
};

struct RunRecord {
  std::string job;  // the record's "name" at the run's start
  RunCause cause = RunCause::manual;
  std::optional<Clock::time_point> fire_time;
  int attempt = 0;
  Clock::time_point started{};
  Clock::time_point ended{};
  std::size_t rows_shown = 0;
  std::uint64_t rows_total = 0;
  std::size_t messages_sent = 0;
  std::size_t messages_total = 0;
  bool file_sent = false;
  bool chart_sent = false;
  RunOutcome outcome = RunOutcome::failed;
  std::string failure;  // the failure's own text; empty unless failed or cut short
  std::string line;     // the run's final log line, without its time stamp
  // Failed before any message of it was delivered, for a cause that can clear (the database or
  // Telegram unreachable, refusing or timing out): worth a second try. Not kept in the history.
  bool can_clear = false;
};

std::string_view run_cause_name(RunCause cause);
std::optional<RunCause> run_cause_named(std::string_view name);
std::string_view run_outcome_name(RunOutcome outcome);
std::optional<RunOutcome> run_outcome_named(std::string_view name);

// Whether the outcome means the report did not arrive whole: the job table marks the row.
bool is_failure(RunOutcome outcome);

// The "ล่าสุด" cell: the run's Bangkok time (its fire time, else its start) as "HH:MM", with
// "DD/MM " before it when that is not today in Bangkok, then the outcome's mark and word:
// "08:30 ✓ ส่งแล้ว", "08:30 ✗ ล้มเหลว", "08:30 – ข้าม", "08:30 ⏸
// ข้ามรอบ".
std::string last_run_cell(const RunRecord& record, const ScheduleZone& zone, Clock::time_point now);

}  // namespace varnock::jobs
