#include <windows.h>

#include <array>
#include <string>

#include "jobs/schedule_zone.h"

namespace varnock::jobs {
namespace {

// IANA names the program uses, with the key of the same zone in the Windows time-zone database.
struct ZoneName {
  std::string_view iana;
  const wchar_t* windows;
};
constexpr std::array ZONE_NAMES{
    ZoneName{"Asia/Bangkok", L"SE Asia Standard Time"},
    ZoneName{"UTC", L"UTC"},
    ZoneName{"Etc/UTC", L"UTC"},
};

// FILETIME counts 100 ns ticks from 1601-01-01.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr auto FILETIME_EPOCH = std::chrono::sys_days(std::chrono::year(1601) / 1 / 1);

SYSTEMTIME system_time_of(Clock::time_point t) {
  const auto ticks = std::chrono::floor<Ticks>(t - FILETIME_EPOCH).count();
  const auto value = static_cast<ULONGLONG>(ticks);
  FILETIME file{static_cast<DWORD>(value & 0xffffffffu), static_cast<DWORD>(value >> 32)};
  SYSTEMTIME out{};
  FileTimeToSystemTime(&file, &out);
  return out;
}

Clock::time_point time_point_of(const SYSTEMTIME& st) {
  FILETIME file{};
  SystemTimeToFileTime(&st, &file);
  const auto ticks = static_cast<std::int64_t>(
      (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
  return std::chrono::time_point_cast<Clock::duration>(FILETIME_EPOCH + Ticks(ticks));
}

class WindowsZone final : public ScheduleZone {
 public:
  explicit WindowsZone(const DYNAMIC_TIME_ZONE_INFORMATION& zone) : zone_(zone) {}

  WallTime wall_time(Clock::time_point t) const override {
    const SYSTEMTIME utc = system_time_of(t);
    SYSTEMTIME local{};
    SystemTimeToTzSpecificLocalTimeEx(&zone_, &utc, &local);
    const auto date = std::chrono::year(local.wYear) / std::chrono::month(local.wMonth) /
                      std::chrono::day(local.wDay);
    return WallTime{std::chrono::sys_days(date), local.wHour, local.wMinute, local.wSecond,
                    local.wMilliseconds};
  }

  Clock::time_point instant(std::chrono::sys_days date, int hour, int minute) const override {
    const std::chrono::year_month_day ymd(date);
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    local.wMonth = static_cast<WORD>(unsigned(ymd.month()));
    local.wDay = static_cast<WORD>(unsigned(ymd.day()));
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    SYSTEMTIME utc{};
    TzSpecificLocalTimeToSystemTimeEx(&zone_, &local, &utc);
    return time_point_of(utc);
  }

 private:
  DYNAMIC_TIME_ZONE_INFORMATION zone_;
};

}  // namespace

TimeZonePtr load_time_zone(std::string_view id) {
  const wchar_t* key = nullptr;
  for (const ZoneName& name : ZONE_NAMES)
    if (name.iana == id) key = name.windows;
  if (key == nullptr) return nullptr;
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  for (DWORD index = 0; EnumDynamicTimeZoneInformation(index, &zone) == ERROR_SUCCESS; ++index) {
    if (std::wstring_view(zone.TimeZoneKeyName) == key) return std::make_shared<WindowsZone>(zone);
  }
  return nullptr;
}

}  // namespace varnock::jobs
