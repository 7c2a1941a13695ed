// FILETIME, the unit of the Windows clock: 100 ns ticks since 1601-01-01 (Windows builds only).
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <ratio>

namespace varnock::util {

using FileTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// From 1601-01-01 to the Unix epoch. (In nanoseconds the span since 1601 would overflow 64 bits,
// so conversions go through ticks.)
inline constexpr FileTimeTicks UNIX_EPOCH_AS_FILE_TIME{116'444'736'000'000'000};

// The FILETIME of a moment given as time since the Unix epoch (at or after 1601).
inline FILETIME file_time_of(FileTimeTicks since_unix_epoch) {
  const auto value = static_cast<ULONGLONG>((since_unix_epoch + UNIX_EPOCH_AS_FILE_TIME).count());
  return FILETIME{static_cast<DWORD>(value & 0xffffffffu), static_cast<DWORD>(value >> 32)};
}

// The time since the Unix epoch of a FILETIME.
inline FileTimeTicks since_unix_epoch(const FILETIME& file) {
  const auto value = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  return FileTimeTicks(static_cast<std::int64_t>(value)) - UNIX_EPOCH_AS_FILE_TIME;
}

}  // namespace varnock::util
