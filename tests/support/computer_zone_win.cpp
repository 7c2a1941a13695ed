#include <windows.h>

#include "tests/support/computer_zone.h"

namespace varnock::test {

ComputerZone::ComputerZone(const char* /*iana_name*/) {}

ComputerZone::~ComputerZone() = default;

int ComputerZone::local_hour(std::chrono::system_clock::time_point t) const {
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;
  const auto epoch = std::chrono::sys_days(std::chrono::year(1601) / 1 / 1);
  const auto ticks = static_cast<ULONGLONG>(std::chrono::floor<Ticks>(t - epoch).count());
  const FILETIME file{static_cast<DWORD>(ticks & 0xffffffffu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&file, &utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  return local.wHour;
}

}  // namespace varnock::test
