/*
 * Maps run causes and outcomes to their stored names and back, and builds the job table's cell,
 * from two constant tables. One row of the outcome table supplies the name, the cell text and the
 * failure flag together, so the three cannot drift apart. Going from value to text always gives an
 * answer, by way of a fallback; going from text to value gives nothing for an unknown name.
 */
#include "jobs/run_record.h"

#include <array>
#include <cstdio>
#include <utility>

#include "jobs/missed_fire_line.h"

namespace varnock::jobs {
namespace {

constexpr std::array<std::pair<RunCause, std::string_view>, 4> CAUSE_NAMES = {{
    {RunCause::scheduled, "scheduled"},
    {RunCause::manual, "manual"},
    {RunCause::retry, "retry"},
    {RunCause::missed, "missed"},
}};

struct OutcomeText {
  RunOutcome outcome;
  std::string_view name;  // as the history stores it
  std::string_view cell;  // mark and word of the "ล่าสุด" column
  bool failure;
};

// Two outcomes share the cell "– ข้าม" and two share "✗ ล้มเหลว", so only `name` leads back to one
// outcome.
constexpr std::array<OutcomeText, 7> OUTCOMES = {{
    {RunOutcome::sent, "sent", "✓ ส่งแล้ว", false},
    {RunOutcome::failed, "failed", "✗ ล้มเหลว", true},
    {RunOutcome::skipped, "skipped", "– ข้าม", false},
    {RunOutcome::nothing_to_send, "nothing_to_send", "– ข้าม", false},
    {RunOutcome::no_target, "no_target", "✗ ล้มเหลว", true},
    {RunOutcome::missed, "missed", "⏸ ข้ามรอบ", true},
    {RunOutcome::cut_short, "cut_short", "✗ ส่งไม่ครบ", true},
}};

const OutcomeText& outcome_text(RunOutcome outcome) {
  for (const OutcomeText& entry : OUTCOMES) {
    if (entry.outcome == outcome) return entry;
  }
  // Row 1 is `failed`: a value without a row counts as a failure. Keep that row second when
  // reordering.
  return OUTCOMES[1];
}

}  // namespace

std::string_view run_cause_name(RunCause cause) {
  for (const auto& [value, name] : CAUSE_NAMES) {
    if (value == cause) return name;
  }
  return "manual";
}

std::optional<RunCause> run_cause_named(std::string_view name) {
  for (const auto& [value, text] : CAUSE_NAMES) {
    if (text == name) return value;
  }
  return std::nullopt;
}

std::string_view run_outcome_name(RunOutcome outcome) {
  return outcome_text(outcome).name;
}

std::optional<RunOutcome> run_outcome_named(std::string_view name) {
  for (const OutcomeText& entry : OUTCOMES) {
    if (entry.name == name) return entry.outcome;
  }
  return std::nullopt;
}

bool is_failure(RunOutcome outcome) {
  return outcome_text(outcome).failure;
}

std::string last_run_cell(const RunRecord& record, const ScheduleZone& zone,
                          Clock::time_point now) {
  const WallTime at = zone.wall_time(record.fire_time.value_or(record.started));
  std::string text;
  // Compares calendar dates in the zone, not elapsed hours: a run at 23:50 on 7 March, viewed at
  // 00:10, already reads "07/03 23:50 …".
  if (at.date != zone.wall_time(now).date) {
    const std::chrono::year_month_day ymd{at.date};
    char day[16];
    std::snprintf(day, sizeof day, "%02u/%02u ", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()));
    text = day;
  }
  return text + clock_text(at) + " " + std::string(outcome_text(record.outcome).cell);
}

}  // namespace varnock::jobs
