#include "shell/log_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace varnock::shell {
namespace {

using std::chrono::sys_days;
using std::chrono::sys_seconds;
using namespace std::chrono;

// Sets TZ for the duration of a scope and puts the previous value back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

TEST(SystemLogClock, NextLocalMidnightFollowsTheZone) {
  struct Case {
    const char* zone;
    sys_seconds moment;    // UTC
    sys_seconds midnight;  // UTC
  };
  const Case cases[] = {
      // 08:30:05 in Bangkok (UTC+7) → 00:00 on 1 February in Bangkok.
      {"Asia/Bangkok", sys_days(2025y / January / 31) + 1h + 30min + 5s,
       sys_days(2025y / January / 31) + 17h},
      // Exactly at midnight the next one is a day later.
      {"Asia/Bangkok", sys_days(2025y / January / 31) + 17h, sys_days(2025y / February / 1) + 17h},
      // Across the year's end.
      {"Asia/Bangkok", sys_days(2024y / December / 31) + 16h + 59min + 59s,
       sys_days(2024y / December / 31) + 17h},
      // Summer time starts at 02:00: the following midnight is 23 hours after the one before.
      {"Europe/Berlin", sys_days(2025y / March / 30) + 12h, sys_days(2025y / March / 30) + 22h},
      // São Paulo skipped midnight on 4 November 2018: the day began at 01:00 (-02).
      {"America/Sao_Paulo", sys_days(2018y / November / 3) + 15h,
       sys_days(2018y / November / 4) + 3h},
  };
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    LogClock clock = system_log_clock();
    EXPECT_EQ(clock.next_local_midnight(c.moment), c.midnight) << c.zone;
  }
}

TEST(SystemLogClock, FormatsLocalTimeWithoutFraction) {
  ZoneScope zone("Asia/Bangkok");
  LogClock clock = system_log_clock();
  std::tm fields = clock.local_time(sys_days(2025y / January / 31) + 1h + 30min + 5s + 999ms);
  EXPECT_EQ(format_log_time(fields), "2025-01-31 08:30:05");
  EXPECT_EQ(format_log_date(fields), "2025-01-31");
}

}  // namespace
}  // namespace varnock::shell
