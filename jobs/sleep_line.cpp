/*
 * Turns a sleep's two ends into one line of text, judging each end separately against the local
 * day of `now`.
 */
#include "jobs/sleep_line.h"

#include <array>
#include <ctime>
#include <optional>

#include "util/local_time.h"

namespace varnock::jobs {
namespace {

std::optional<std::tm> local(Clock::time_point t) {
  return util::local_fields(std::chrono::system_clock::to_time_t(t));
}

std::string end_text(Clock::time_point t, const std::optional<std::tm>& today) {
  const std::optional<std::tm> fields = local(t);
  // A time without local fields still leaves a readable line.
  if (!fields) return "?";
  // When today is unknown this is false, so the date is shown rather than left out.
  const bool same_day = today && today->tm_year == fields->tm_year &&
                        today->tm_mon == fields->tm_mon && today->tm_mday == fields->tm_mday;
  std::array<char, 32> text{};
  const std::size_t length =
      std::strftime(text.data(), text.size(), same_day ? "%H:%M" : "%Y-%m-%d %H:%M", &*fields);
  return std::string(text.data(), length);
}

}  // namespace

std::string sleep_line(Clock::time_point from, Clock::time_point to, Clock::time_point now) {
  const std::optional<std::tm> today = local(now);
  return "เครื่องพัก " + end_text(from, today) + " – " + end_text(to, today);
}

}  // namespace varnock::jobs
