/*
 * Implements the zone interface with ICU calendars. An instant becomes ICU's count of milliseconds
 * since 1970, a calendar set to the zone splits it into wall-clock fields, and instant() goes the
 * other way by filling in the fields and asking for the time. For Asia/Bangkok, seven hours ahead
 * of UTC, 08:30 on the wall and 01:30 UTC convert into each other.
 */
#include <cmath>
#include <utility>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "jobs/schedule_zone.h"

namespace varnock::jobs {
namespace {

UDate to_udate(Clock::time_point t) {
  // floor rounds towards the past on both sides of 1970: -0.5 ms becomes -1, where a plain cast
  // would give 0 and land in the next millisecond.
  return static_cast<UDate>(
      std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

Clock::time_point from_udate(UDate ms) {
  return Clock::time_point(std::chrono::duration_cast<Clock::time_point::duration>(
      std::chrono::milliseconds(std::llround(ms))));
}

class IcuZone final : public ScheduleZone {
 public:
  explicit IcuZone(std::unique_ptr<icu::TimeZone> zone) : zone_(std::move(zone)) {}

  WallTime wall_time(Clock::time_point t) const override {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar = calendar_at(to_udate(t), status);
    const auto date = std::chrono::year(calendar.get(UCAL_YEAR, status)) /
                      std::chrono::month(static_cast<unsigned>(calendar.get(UCAL_MONTH, status) + 1)) /
                      std::chrono::day(static_cast<unsigned>(calendar.get(UCAL_DATE, status)));
    return WallTime{std::chrono::sys_days(date), calendar.get(UCAL_HOUR_OF_DAY, status),
                    calendar.get(UCAL_MINUTE, status), calendar.get(UCAL_SECOND, status),
                    calendar.get(UCAL_MILLISECOND, status)};
  }

  Clock::time_point instant(std::chrono::sys_days date, int hour, int minute) const override {
    UErrorCode status = U_ZERO_ERROR;
    const std::chrono::year_month_day ymd(date);
    icu::GregorianCalendar calendar = calendar_at(0, status);
    // Drops the fields left by the starting time. set() takes no milliseconds, so this is what
    // makes the result fall on the whole second.
    calendar.clear();
    calendar.set(static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())) - 1,
                 static_cast<int>(unsigned(ymd.day())), hour, minute, 0);
    return from_udate(calendar.getTime(status));
  }

 private:
  // A calendar of its own per call: ICU calendars are not safe to share between threads, while a
  // const zone is.
  icu::GregorianCalendar calendar_at(UDate when, UErrorCode& status) const {
    // The root locale keeps the user's own locale out of the calendar.
    icu::GregorianCalendar calendar(*zone_, icu::Locale::getRoot(), status);
    calendar.setTime(when, status);
    return calendar;
  }

  std::unique_ptr<icu::TimeZone> zone_;
};

}  // namespace

TimeZonePtr load_time_zone(std::string_view id) {
  const auto name = icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), id.size()));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(name));
  // For a name it does not know, ICU returns its "unknown" zone, which behaves like GMT, rather
  // than null. Without this test a misspelled name would shift every fire time instead of being
  // refused.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return std::make_shared<const IcuZone>(std::move(zone));
}

}  // namespace varnock::jobs
