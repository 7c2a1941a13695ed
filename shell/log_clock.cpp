#include "shell/log_clock.h"

#include <array>
#include <optional>
#include <string>

#include "util/local_time.h"

namespace varnock::shell {

namespace {

using time_point = LogClock::time_point;

std::tm local_tm(time_point t) {
  return util::local_fields(std::chrono::system_clock::to_time_t(t)).value_or(std::tm{});
}

time_point next_midnight(time_point t) {
  std::tm fields = local_tm(t);
  fields.tm_mday += 1;  // carried into month and year
  fields.tm_hour = 0;
  fields.tm_min = 0;
  fields.tm_sec = 0;
  // Where a zone skips midnight, the first existing moment after it.
  const std::optional<std::time_t> midnight = util::moment_of_local(fields);
  if (!midnight) return t + std::chrono::hours(24);
  const time_point result = std::chrono::system_clock::from_time_t(*midnight);
  return result <= t ? t + std::chrono::hours(24) : result;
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
