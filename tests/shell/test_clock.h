// A hand-driven clock for the file logger: local time is UTC+7 without summer time (Bangkok),
// computed arithmetically so that the tests do not depend on the machine's zone.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>

#include "shell/log_clock.h"

namespace varnock::shell::fixtures {

using std::chrono::sys_days;
using time_point = LogClock::time_point;

inline constexpr std::chrono::hours LOCAL_OFFSET{7};

// The moment of a local wall-clock time.
inline time_point local(std::chrono::year_month_day date, int hour = 0, int minute = 0,
                        int second = 0) {
  return time_point(sys_days(date)) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
         std::chrono::seconds(second) - LOCAL_OFFSET;
}

inline std::tm local_fields(time_point t) {
  auto shifted = t + LOCAL_OFFSET;
  auto day = std::chrono::floor<std::chrono::days>(shifted);
  std::chrono::year_month_day date(day);
  std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(shifted - day));
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = static_cast<int>(clock.hours().count());
  fields.tm_min = static_cast<int>(clock.minutes().count());
  fields.tm_sec = static_cast<int>(clock.seconds().count());
  return fields;
}

inline time_point next_local_midnight(time_point t) {
  auto day = std::chrono::floor<std::chrono::days>(t + LOCAL_OFFSET);
  return time_point(day + std::chrono::days(1)) - LOCAL_OFFSET;
}

// The clock reads the shared `now`, which the test moves.
struct ManualClock {
  std::shared_ptr<time_point> now = std::make_shared<time_point>();

  void set(time_point t) { *now = t; }
  LogClock log_clock() const {
    return LogClock{[now = now] { return *now; }, local_fields, next_local_midnight};
  }
};

}  // namespace varnock::shell::fixtures
