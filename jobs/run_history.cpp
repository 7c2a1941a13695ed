/*
 * Converts run records to and from a history text with one JSON object per line. Writing leaves
 * out some members that have nothing to say, and reading fills absent or wrongly typed optional
 * ones with defaults, so lines with fewer members still load. Only the job, a known outcome and a
 * readable start are required; a line lacking one of them is skipped without stopping the rest.
 * last_runs then reduces the records to one per job.
 */
#include "jobs/run_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace varnock::jobs {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Bangkok has kept UTC+7 since 1920, so its offset is written as it stands.
constexpr std::chrono::hours BANGKOK_OFFSET{7};

// The offset is added before the date is split off, so the day is Bangkok's: 18:30 UTC on 1
// January becomes 01:30 on 2 January. Fractions of a second are dropped, so a time read back can
// be slightly earlier than the one written.
std::string iso_time(Clock::time_point t) {
  const auto local = std::chrono::floor<std::chrono::seconds>(t) + BANGKOK_OFFSET;
  const auto day = std::chrono::floor<std::chrono::days>(local);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{local - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d+07:00",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return text;
}

// "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM" / "-HH:MM".
std::optional<Clock::time_point> read_iso_time(const std::string& text) {
  int year = 0;
  unsigned month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, consumed = 0;
  // The widths are only upper limits, so the count from %n is compared with 19 to turn away
  // shortened forms such as "2026-1-2T8:30:00". It also guarantees that the substr(19) below stays
  // within the text.
  if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &consumed) != 6 ||
      consumed != 19) {
    return std::nullopt;
  }
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{month},
                                        std::chrono::day{day}};
  // Second 60 is let through for leap seconds and rolls over in the sum: 23:59:60 becomes 00:00:00
  // of the next day.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::chrono::minutes offset{0};
  const std::string zone = text.substr(19);
  if (zone != "Z") {
    int zone_hours = 0, zone_minutes = 0, zone_consumed = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
        std::sscanf(zone.c_str() + 1, "%2d:%2d%n", &zone_hours, &zone_minutes, &zone_consumed) !=
            2 ||
        zone_consumed != 5) {
      return std::nullopt;
    }
    offset = std::chrono::hours(zone_hours) + std::chrono::minutes(zone_minutes);
    if (zone[0] == '-') offset = -offset;
  }
  // The text is local time, so the offset is subtracted to reach UTC: 01:30 at +07:00 is 18:30 the
  // day before.
  return std::chrono::sys_days{ymd} + std::chrono::hours(hour) + std::chrono::minutes(minute) +
         std::chrono::seconds(second) - offset;
}

// Gives the fallback when the key is absent or its value has another JSON type, so get is not
// called on a mismatch, where it could throw.
template <typename T>
T member_or(const OrderedJson& object, const char* key, T fallback) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return found->is_boolean() ? found->get<bool>() : fallback;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return found->is_string() ? found->get<std::string>() : fallback;
  } else {
    // The parser stores non-negative integers as unsigned, so -3 and 2.5 both give the fallback.
    return found->is_number_unsigned() ? found->get<T>() : fallback;
  }
}

std::optional<Clock::time_point> time_member(const OrderedJson& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return read_iso_time(found->get<std::string>());
}

}  // namespace

// Members appear in the order they are set here, because ordered_json keeps insertion order. The
// result has no line break at its end, and breaks inside texts are escaped, which is what lets
// read_run_history split on them.
std::string run_history_line(const RunRecord& record) {
  OrderedJson line = OrderedJson::object();
  line["job"] = record.job;
  line["cause"] = run_cause_name(record.cause);
  if (record.fire_time) line["fire_time"] = iso_time(*record.fire_time);
  if (record.attempt > 0) line["attempt"] = record.attempt;
  line["start"] = iso_time(record.started);
  line["end"] = iso_time(record.ended);
  line["rows"] = record.rows_shown;
  line["rows_total"] = record.rows_total;
  line["messages"] = record.messages_sent;
  line["messages_total"] = record.messages_total;
  line["file"] = record.file_sent;
  if (record.chart_sent) line["chart"] = true;  // only jobs with a chart say so
  line["outcome"] = run_outcome_name(record.outcome);
  if (!record.failure.empty()) line["failure"] = record.failure;
  line["line"] = record.line;
  // A failure text from a server may hold bytes that are not UTF-8; the line stays readable.
  return line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<RunRecord> read_run_history_line(std::string_view text) {
  // Malformed text gives a discarded value instead of an exception, and that is not an object, so
  // the next check covers it.
  const OrderedJson line = OrderedJson::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!line.is_object()) return std::nullopt;
  const auto job = line.find("job");
  const auto outcome = line.find("outcome");
  if (job == line.end() || !job->is_string() || outcome == line.end() || !outcome->is_string())
    return std::nullopt;
  const auto outcome_value = run_outcome_named(outcome->get<std::string>());
  const auto started = time_member(line, "start");
  if (!outcome_value || !started) return std::nullopt;

  RunRecord record;
  record.job = job->get<std::string>();
  record.outcome = *outcome_value;
  record.started = *started;
  // Without a readable end the run counts as ending when it started, which gives it a length of
  // zero.
  record.ended = time_member(line, "end").value_or(*started);
  record.fire_time = time_member(line, "fire_time");
  // A missing or unknown cause is read as a manual run instead of rejecting the record.
  record.cause =
      run_cause_named(member_or<std::string>(line, "cause", "")).value_or(RunCause::manual);
  // Capped while still 64 bits wide, so that a huge number cannot change its value in the cast to
  // int: 5000000000 becomes 1000.
  record.attempt =
      static_cast<int>(std::min<std::uint64_t>(member_or<std::uint64_t>(line, "attempt", 0), 1000));
  record.rows_shown = member_or<std::size_t>(line, "rows", 0);
  record.rows_total = member_or<std::uint64_t>(line, "rows_total", 0);
  record.messages_sent = member_or<std::size_t>(line, "messages", 0);
  record.messages_total = member_or<std::size_t>(line, "messages_total", 0);
  record.file_sent = member_or<bool>(line, "file", false);
  record.chart_sent = member_or<bool>(line, "chart", false);
  record.failure = member_or<std::string>(line, "failure", "");
  record.line = member_or<std::string>(line, "line", "");
  return record;
}

std::vector<RunRecord> read_run_history(std::string_view text) {
  std::vector<RunRecord> records;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // On a last line without a break, end is npos and substr takes all that remains; the loop then
    // stops before remove_prefix could use it.
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto record = read_run_history_line(line)) records.push_back(std::move(*record));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return records;
}

std::map<std::string, RunRecord> last_runs(const std::vector<RunRecord>& records) {
  std::map<std::string, RunRecord> latest;
  // A later element replaces an earlier one of the same job whatever their times, so the records
  // must come oldest first for this to be the latest run.
  for (const RunRecord& record : records) latest.insert_or_assign(record.job, record);
  return latest;
}

}  // namespace varnock::jobs
