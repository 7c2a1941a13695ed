// The time source of the activity log: a seam so that tests can cross midnight instantly.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

namespace varnock::shell {

struct LogClock {
  using time_point = std::chrono::system_clock::time_point;

  // The moment of a write.
  std::function<time_point()> now;
  // The local calendar fields of a moment (time stamps and backup dates).
  std::function<std::tm(time_point)> local_time;
  // The first local midnight strictly after a moment.
  std::function<time_point(time_point)> next_local_midnight;
};

// The system clock read in the computer's zone (TZ on POSIX systems, the system setting on
// Windows).
LogClock system_log_clock();

// The local time of `t` as "%Y-%m-%d %H:%M:%S".
std::string format_log_time(const std::tm& t);

// The local date of `t` as "%Y-%m-%d".
std::string format_log_date(const std::tm& t);

}  // namespace varnock::shell
