// Wall-clock reading of instants in one named zone, whatever zone the computer is set to. ICU
// provides it on Linux, the Windows time-zone database on Windows.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "jobs/scheduler_clock.h"

namespace varnock::jobs {

// A moment as a clock on the wall of the zone shows it.
struct WallTime {
  std::chrono::sys_days date;  // the civil date, not an instant
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class ScheduleZone {
 public:
  virtual ~ScheduleZone() = default;

  // What the wall clock shows at `t`.
  virtual WallTime wall_time(Clock::time_point t) const = 0;

  // The instant at which the wall clock shows `hour`:`minute`:00 on `date`. Where a zone change
  // skips or repeats that time, the platform's usual choice applies.
  virtual Clock::time_point instant(std::chrono::sys_days date, int hour, int minute) const = 0;
};

using TimeZonePtr = std::shared_ptr<const ScheduleZone>;

// The zone with the given IANA name; nothing when the platform does not know it.
TimeZonePtr load_time_zone(std::string_view id);

}  // namespace varnock::jobs
