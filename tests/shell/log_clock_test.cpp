#include "shell/log_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/computer_zone.h"

namespace varnock::shell {
namespace {

using std::chrono::sys_days;
using std::chrono::sys_seconds;
using namespace std::chrono;

// The computer's zone is New York here on every platform (Windows has no per-process zone: the
// Windows suite runs with the computer set to it).
TEST(SystemLogClock, NextLocalMidnightFollowsTheComputersZone) {
  test::ComputerZone zone("America/New_York");
  LogClock clock = system_log_clock();
  struct Case {
    sys_seconds moment;    // UTC
    sys_seconds midnight;  // UTC
  };
  const Case cases[] = {
      {sys_days(2025y / January / 31) + 12h, sys_days(2025y / February / 1) + 5h},
      // Summer time starts at 02:00 on 9 March: the midnight after is at UTC-4.
      {sys_days(2025y / March / 9) + 12h, sys_days(2025y / March / 10) + 4h},
      // Across the year's end.
      {sys_days(2025y / December / 31) + 23h, sys_days(2026y / January / 1) + 5h},
  };
  for (const auto& c : cases) EXPECT_EQ(clock.next_local_midnight(c.moment), c.midnight);
  const std::tm fields = clock.local_time(sys_days(2025y / January / 31) + 13h + 30min + 5s);
  EXPECT_EQ(format_log_time(fields), "2025-01-31 08:30:05");
}

TEST(SystemLogClock, NextLocalMidnightFollowsTheZone) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has one zone for the whole computer; the test above covers it";
#endif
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
    test::ComputerZone zone(c.zone);
    LogClock clock = system_log_clock();
    EXPECT_EQ(clock.next_local_midnight(c.moment), c.midnight) << c.zone;
  }
}

TEST(SystemLogClock, FormatsLocalTimeWithoutFraction) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has one zone for the whole computer; the New York test covers it";
#endif
  test::ComputerZone zone("Asia/Bangkok");
  LogClock clock = system_log_clock();
  std::tm fields = clock.local_time(sys_days(2025y / January / 31) + 1h + 30min + 5s + 999ms);
  EXPECT_EQ(format_log_time(fields), "2025-01-31 08:30:05");
  EXPECT_EQ(format_log_date(fields), "2025-01-31");
}

}  // namespace
}  // namespace varnock::shell
