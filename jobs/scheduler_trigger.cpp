#include "jobs/scheduler_trigger.h"

#include <chrono>
#include <utility>

#include "jobs/job_record.h"

namespace varnock::jobs {
namespace {

constexpr std::uint8_t ALL_DAYS = 0x7f;

// Bit of a weekday in our Monday-first mask.
std::uint8_t day_bit(std::chrono::weekday day) {
  return static_cast<std::uint8_t>(1u << (day.iso_encoding() - 1));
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

}  // namespace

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
  const WallTime now = zone_->wall_time(t);
  if (every_minute_) {
    // Zone offsets are whole minutes nowadays, but reading the local second keeps this right for
    // any zone.
    return std::chrono::floor<std::chrono::milliseconds>(t) - std::chrono::seconds(now.second) -
           std::chrono::milliseconds(now.millisecond) + std::chrono::minutes(1);
  }
  // Today's time may have passed; a week and a day later always holds a chosen weekday.
  for (int offset = 0; offset <= 7; ++offset) {
    const std::chrono::sys_days date = now.date + std::chrono::days(offset);
    if ((days_ & day_bit(std::chrono::weekday(date))) == 0) continue;
    const Clock::time_point fire = zone_->instant(date, hour_, minute_);
    if (fire > t) return fire;
  }
  return Clock::time_point::max();  // unreachable: the day mask is never empty
}

}  // namespace varnock::jobs
