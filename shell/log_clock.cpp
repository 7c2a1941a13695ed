#include "shell/log_clock.h"

#include <array>
#include <string>

namespace varnock::shell {

namespace {

using time_point = LogClock::time_point;

std::tm local_tm(time_point t) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm fields{};
#ifdef _WIN32
  localtime_s(&fields, &seconds);
#else
  localtime_r(&seconds, &fields);
#endif
  return fields;
}

time_point next_midnight(time_point t) {
  std::tm fields = local_tm(t);
  fields.tm_mday += 1;  // mktime carries the overflow into month and year
  fields.tm_hour = 0;
  fields.tm_min = 0;
  fields.tm_sec = 0;
  fields.tm_isdst = -1;  // let the zone say whether summer time applies at that midnight
  std::time_t midnight = std::mktime(&fields);
  // Where a zone skips midnight, mktime moves to the first existing moment after it.
  time_point result = std::chrono::system_clock::from_time_t(midnight);
  if (midnight == static_cast<std::time_t>(-1) || result <= t) return t + std::chrono::hours(24);
  return result;
}

std::string format(const std::tm& t, const char* pattern) {
  std::array<char, 64> buffer{};
  std::size_t length = std::strftime(buffer.data(), buffer.size(), pattern, &t);
  return std::string(buffer.data(), length);
}

}  // namespace

LogClock system_log_clock() {
  return LogClock{[] { return std::chrono::system_clock::now(); }, local_tm, next_midnight};
}

std::string format_log_time(const std::tm& t) {
  return format(t, "%Y-%m-%d %H:%M:%S");
}

std::string format_log_date(const std::tm& t) {
  return format(t, "%Y-%m-%d");
}

}  // namespace varnock::shell
