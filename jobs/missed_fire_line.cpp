/*
 * Words the log entry for skipped fire times. The first missed time and the present are both put
 * on the zone's wall clock before their dates are compared, so "another day" follows the zone's
 * midnight.
 */
#include "jobs/missed_fire_line.h"

#include <cstdio>

#include "jobs/job_run_values.h"

namespace varnock::jobs {
namespace {

std::string date_text(std::chrono::sys_days date) {
  const std::chrono::year_month_day ymd{date};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace

std::string clock_text(const WallTime& wall) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", wall.hour, wall.minute);
  return text;
}

std::string missed_fire_line(const config::Json& record, const MissedFires& missed,
                             const ScheduleZone& zone, Clock::time_point now) {
  const WallTime first = zone.wall_time(missed.first);
  std::string when = clock_text(first);
  if (first.date != zone.wall_time(now).date) when = date_text(first.date) + " " + when;
  // The first time is already named, so only the rest are counted: count 3 says 2 more.
  if (missed.count > 1) when += " และอีก " + std::to_string(missed.count - 1) + " รอบ";
  return "[" + member_text(record, "name") + "] ข้ามรอบ " + when + " — เครื่องไม่ได้ทำงานตอนนั้น";
}

}  // namespace varnock::jobs
