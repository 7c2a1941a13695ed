// When a schedule entry fires: every minute, or at one hour and minute on chosen weekdays, always
// at second 0 and read as wall-clock time in the trigger's own zone (never the computer's).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "jobs/schedule_zone.h"
#include "jobs/scheduler_clock.h"

namespace varnock::jobs {

// The zone that job times are read in.
inline constexpr std::string_view SCHEDULE_ZONE = "Asia/Bangkok";

class Trigger {
 public:
  // Second 0 of every minute.
  static Trigger every_minute(TimeZonePtr zone);

  // Second 0 of `hour`:`minute` on the days of `day_of_week`: "*" for every day, or the
  // abbreviations "mon" to "sun" (lower case) joined by ",". Nothing when the hour lies outside
  // 0..23, the minute outside 0..59, or a day element is anything else (an empty one included).
  static std::optional<Trigger> cron(std::string_view day_of_week, std::int64_t hour,
                                     std::int64_t minute, TimeZonePtr zone);

  // The first fire time strictly after `t`.
  Clock::time_point next_after(Clock::time_point t) const;

 private:
  Trigger(TimeZonePtr zone, bool every_minute, std::uint8_t days, int hour, int minute)
      : zone_(std::move(zone)),
        every_minute_(every_minute),
        days_(days),
        hour_(hour),
        minute_(minute) {}

  TimeZonePtr zone_;
  bool every_minute_;
  std::uint8_t days_;  // bit 0 Monday .. bit 6 Sunday
  int hour_;
  int minute_;
};

}  // namespace varnock::jobs
