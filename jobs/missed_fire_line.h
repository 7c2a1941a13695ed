// The run-log line that tells the operator a report did not run because the computer was off or
// asleep at its time.
#pragma once

#include <string>

#include "config/document.h"
#include "jobs/schedule_zone.h"
#include "jobs/scheduler.h"

namespace varnock::jobs {

// "[{name}] ข้ามรอบ {time} — เครื่องไม่ได้ทำงานตอนนั้น" for one skipped time, and with
// " และอีก {n} รอบ" after the time for more. {time} is the first skipped time on the zone's wall
// clock as "HH:MM", preceded by its date ("YYYY-MM-DD HH:MM") when `now` falls on another day
// there.
// The wall clock's hour and minute as "HH:MM".
std::string clock_text(const WallTime& wall);

std::string missed_fire_line(const config::Json& record, const MissedFires& missed,
                             const ScheduleZone& zone, Clock::time_point now);

}  // namespace varnock::jobs
