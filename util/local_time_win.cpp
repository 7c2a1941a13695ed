/*
 * Converts between time_t and local calendar fields with the Windows time functions. Both
 * directions pass through UTC as SYSTEMTIME and FILETIME, and a null zone argument selects the
 * system's current zone. A conversion that Windows refuses yields nullopt.
 */
#include <windows.h>

#include <chrono>

#include "util/file_time_win.h"
#include "util/local_time.h"

namespace varnock::util {

std::optional<std::tm> local_fields(std::time_t moment) {
  const auto since_epoch = std::chrono::seconds(moment);
  // FILETIME is counted from 1601 as an unsigned value; an earlier moment would wrap to a huge
  // one.
  if (since_epoch < -UNIX_EPOCH_AS_FILE_TIME) return std::nullopt;
  const FILETIME file = file_time_of(since_epoch);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&file, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::nullopt;
  std::tm fields{};
  // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  fields.tm_year = local.wYear - 1900;
  fields.tm_mon = local.wMonth - 1;
  fields.tm_mday = local.wDay;
  fields.tm_hour = local.wHour;
  fields.tm_min = local.wMinute;
  fields.tm_sec = local.wSecond;
  fields.tm_wday = local.wDayOfWeek;
  fields.tm_isdst = -1;
  return fields;
}

std::optional<std::time_t> moment_of_local(std::tm fields) {
  using namespace std::chrono;
  // Carry out-of-range fields over the way mktime does, on the civil calendar.
  const sys_days first_of_month = year(1900 + fields.tm_year) / January / 1;
  // Months are added to the first of January, a day every month has, so the date stays valid; a
  // tm_mon of 13 gives February of the next year.
  const auto months_later = sys_days(year_month_day(first_of_month) + months(fields.tm_mon));
  // Day 1 adds nothing; a tm_mday of 32 in January lands on 1 February, and an hour of -1 on 23:00
  // the day before.
  const sys_seconds civil = months_later + days(fields.tm_mday - 1) + hours(fields.tm_hour) +
                            minutes(fields.tm_min) + seconds(fields.tm_sec);
  const year_month_day date(floor<days>(civil));
  const hh_mm_ss time(civil - floor<days>(civil));
  // The years SYSTEMTIME can hold, checked before the casts to WORD could cut a value.
  if (int(date.year()) < 1601 || int(date.year()) > 30827) return std::nullopt;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(int(date.year()));
  local.wMonth = static_cast<WORD>(unsigned(date.month()));
  local.wDay = static_cast<WORD>(unsigned(date.day()));
  local.wHour = static_cast<WORD>(time.hours().count());
  local.wMinute = static_cast<WORD>(time.minutes().count());
  local.wSecond = static_cast<WORD>(time.seconds().count());
  SYSTEMTIME utc{};
  FILETIME file{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &file))
    return std::nullopt;
  return std::chrono::floor<std::chrono::seconds>(since_unix_epoch(file)).count();
}

}  // namespace varnock::util
