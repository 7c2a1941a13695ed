/*
 * Implements the zone interface with the Windows time-zone functions. load_time_zone() translates
 * the IANA name to a Windows key, finds that key by listing the system's zones and keeps its rules
 * in a WindowsZone. Each conversion then passes through SYSTEMTIME: instant to UTC fields to local
 * fields, or the reverse.
 */
#include <windows.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "jobs/schedule_zone.h"
#include "util/file_time_win.h"

namespace varnock::jobs {
namespace {

// IANA names the program uses, with the key of the same zone in the Windows time-zone database.
struct ZoneName {
  std::string_view iana;
  const wchar_t* windows;
};
// A zone must have a row here to load on Windows, even if the system knows it; the match is exact,
// including case.
constexpr std::array ZONE_NAMES{
    ZoneName{"Asia/Bangkok", L"SE Asia Standard Time"},
    ZoneName{"UTC", L"UTC"},
    ZoneName{"Etc/UTC", L"UTC"},
};

SYSTEMTIME system_time_of(Clock::time_point t) {
  // FILETIME counts in steps of 100 ns, so finer parts are floored away first; SYSTEMTIME then
  // keeps whole milliseconds.
  const FILETIME file =
      util::file_time_of(std::chrono::floor<util::FileTimeTicks>(t).time_since_epoch());
  SYSTEMTIME out{};
  FileTimeToSystemTime(&file, &out);
  return out;
}

Clock::time_point time_point_of(const SYSTEMTIME& st) {
  FILETIME file{};
  SystemTimeToFileTime(&st, &file);
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(util::since_unix_epoch(file)));
}

// The zone's rules in the form the conversion functions take. (The *Ex functions that take the
// dynamic form directly are missing from Wine.)
TIME_ZONE_INFORMATION rules_of(const DYNAMIC_TIME_ZONE_INFORMATION& zone) {
  TIME_ZONE_INFORMATION rules{};
  // Bias is in minutes and is added to local time to get UTC: a zone seven hours ahead has -420.
  rules.Bias = zone.Bias;
  std::copy(std::begin(zone.StandardName), std::end(zone.StandardName), rules.StandardName);
  rules.StandardDate = zone.StandardDate;
  rules.StandardBias = zone.StandardBias;
  std::copy(std::begin(zone.DaylightName), std::end(zone.DaylightName), rules.DaylightName);
  rules.DaylightDate = zone.DaylightDate;
  rules.DaylightBias = zone.DaylightBias;
  return rules;
}

class WindowsZone final : public ScheduleZone {
 public:
  explicit WindowsZone(const DYNAMIC_TIME_ZONE_INFORMATION& zone) : rules_(rules_of(zone)) {}

  WallTime wall_time(Clock::time_point t) const override {
    const SYSTEMTIME utc = system_time_of(t);
    SYSTEMTIME local{};
    // The rules are passed explicitly because a null pointer here would mean the zone the computer
    // is set to.
    SystemTimeToTzSpecificLocalTime(&rules_, &utc, &local);
    const auto date = std::chrono::year(local.wYear) / std::chrono::month(local.wMonth) /
                      std::chrono::day(local.wDay);
    return WallTime{std::chrono::sys_days(date), local.wHour, local.wMinute, local.wSecond,
                    local.wMilliseconds};
  }

  Clock::time_point instant(std::chrono::sys_days date, int hour, int minute) const override {
    const std::chrono::year_month_day ymd(date);
    // Zeroed, so seconds and milliseconds stay 0 and the result is the start of the minute. The
    // weekday also stays 0, as the conversion does not need it.
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    local.wMonth = static_cast<WORD>(unsigned(ymd.month()));
    local.wDay = static_cast<WORD>(unsigned(ymd.day()));
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    SYSTEMTIME utc{};
    // With the Bangkok rules, 08:30 local comes out as 01:30 UTC the same day, and 05:00 as 22:00
    // UTC the day before.
    TzSpecificLocalTimeToSystemTime(&rules_, &local, &utc);
    return time_point_of(utc);
  }

 private:
  // Set once by the constructor and only read afterwards, so threads can share one zone without a
  // lock.
  TIME_ZONE_INFORMATION rules_;
};

}  // namespace

TimeZonePtr load_time_zone(std::string_view id) {
  const wchar_t* key = nullptr;
  for (const ZoneName& name : ZONE_NAMES)
    if (name.iana == id) key = name.windows;
  if (key == nullptr) return nullptr;
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  // Any result other than success ends the search, including the one for running past the last
  // zone.
  for (DWORD index = 0; EnumDynamicTimeZoneInformation(index, &zone) == ERROR_SUCCESS; ++index) {
    // Compares the registry key name, which is the same in every display language, unlike
    // StandardName. The wstring_view makes this a comparison of text, not of pointers.
    if (std::wstring_view(zone.TimeZoneKeyName) == key) return std::make_shared<WindowsZone>(zone);
  }
  return nullptr;
}

}  // namespace varnock::jobs
