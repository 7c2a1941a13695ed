#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/computer_zone.h"

namespace varnock::test {

namespace {

// The Windows names of the zones the tests ask for.
struct ZoneName {
  std::string_view iana;
  const wchar_t* windows;
};
constexpr ZoneName ZONE_NAMES[] = {{"America/New_York", L"Eastern Standard Time"},
                                   {"Asia/Bangkok", L"SE Asia Standard Time"}};

}  // namespace

ComputerZone::ComputerZone(const char* iana_name) {
  // The zone cannot be changed for one process: check that the computer is set to it.
  DYNAMIC_TIME_ZONE_INFORMATION current{};
  GetDynamicTimeZoneInformation(&current);
  for (const ZoneName& name : ZONE_NAMES) {
    if (name.iana == iana_name && std::wstring_view(current.TimeZoneKeyName) == name.windows)
      return;
  }
  throw std::runtime_error(std::string("the computer's zone is not ") + iana_name +
                           " (scripts/test-windows sets it)");
}

ComputerZone::~ComputerZone() = default;

int ComputerZone::local_hour(std::chrono::system_clock::time_point t) const {
  // FILETIME ticks (100 ns) from 1601; the epochs' difference is added in ticks, as nanoseconds
  // from 1601 would overflow.
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;
  const auto ticks = static_cast<ULONGLONG>(
      std::chrono::floor<Ticks>(t).time_since_epoch().count() + 116'444'736'000'000'000LL);
  const FILETIME file{static_cast<DWORD>(ticks & 0xffffffffu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&file, &utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  return local.wHour;
}

}  // namespace varnock::test
