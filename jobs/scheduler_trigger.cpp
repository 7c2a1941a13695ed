#include "jobs/scheduler_trigger.h"

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "jobs/job_record.h"

namespace varnock::jobs {
namespace {

constexpr std::uint8_t ALL_DAYS = 0x7f;

UDate to_udate(Clock::time_point t) {
  return static_cast<UDate>(
      std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

Clock::time_point from_udate(UDate ms) {
  return Clock::time_point(std::chrono::duration_cast<Clock::time_point::duration>(
      std::chrono::milliseconds(std::llround(ms))));
}

// Bit of ICU's UCAL_DAY_OF_WEEK (Sunday 1 .. Saturday 7) in our Monday-first mask.
std::uint8_t day_bit(int icu_day_of_week) {
  return static_cast<std::uint8_t>(1u << ((icu_day_of_week + 5) % 7));
}

std::optional<std::uint8_t> parse_day_of_week(std::string_view field) {
  if (field == "*") return ALL_DAYS;
  std::uint8_t days = 0;
  for (;;) {
    const auto comma = field.find(',');
    const std::string_view element = field.substr(0, comma);
    std::size_t index = 0;
    while (index < WEEKDAY_ABBREVIATIONS.size() && WEEKDAY_ABBREVIATIONS[index] != element) ++index;
    if (index == WEEKDAY_ABBREVIATIONS.size()) return std::nullopt;
    days = static_cast<std::uint8_t>(days | (1u << index));
    if (comma == std::string_view::npos) return days;
    field.remove_prefix(comma + 1);
  }
}

// A calendar of its own per evaluation: ICU calendars are not safe to share between threads,
// while a const zone is.
icu::GregorianCalendar calendar_in(const icu::TimeZone& zone, Clock::time_point t) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(zone, icu::Locale::getRoot(), status);
  calendar.setTime(to_udate(t), status);
  return calendar;
}

}  // namespace

TimeZonePtr load_time_zone(std::string_view id) {
  const auto name = icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), id.size()));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(name));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return TimeZonePtr(std::move(zone));
}

Trigger Trigger::every_minute(TimeZonePtr zone) {
  return Trigger(std::move(zone), true, ALL_DAYS, 0, 0);
}

std::optional<Trigger> Trigger::cron(std::string_view day_of_week, std::int64_t hour,
                                     std::int64_t minute, TimeZonePtr zone) {
  if (!zone || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  const auto days = parse_day_of_week(day_of_week);
  if (!days) return std::nullopt;
  return Trigger(std::move(zone), false, *days, static_cast<int>(hour), static_cast<int>(minute));
}

Clock::time_point Trigger::next_after(Clock::time_point t) const {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar = calendar_in(*zone_, t);
  if (every_minute_) {
    // Zone offsets are whole minutes nowadays, but reading the local second keeps this right for
    // any zone.
    const UDate start_of_minute = to_udate(t) - calendar.get(UCAL_SECOND, status) * 1000.0 -
                                  calendar.get(UCAL_MILLISECOND, status);
    return from_udate(start_of_minute + 60'000.0);
  }
  const int year = calendar.get(UCAL_YEAR, status);
  const int month = calendar.get(UCAL_MONTH, status);
  const int day = calendar.get(UCAL_DATE, status);
  // Today's time may have passed; a week and a day later always holds a chosen weekday.
  for (int offset = 0; offset <= 7; ++offset) {
    calendar.clear();
    calendar.set(year, month, day + offset, hour_, minute_, 0);
    const UDate candidate = calendar.getTime(status);
    if ((days_ & day_bit(calendar.get(UCAL_DAY_OF_WEEK, status))) == 0) continue;
    const Clock::time_point fire = from_udate(candidate);
    if (fire > t) return fire;
  }
  return Clock::time_point::max();  // unreachable: the day mask is never empty
}

}  // namespace varnock::jobs
