/*
 * Turns the "times" and "days" of job records into scheduler entries and logs what was set.
 * reschedule_all() clears the scheduler and walks the document; each enabled record goes through
 * _schedule_job(), which builds the day field once, then one trigger and one key per usable time
 * token. The log lines are made from the stored tokens, not from the triggers.
 */
#include "jobs/schedule_binding.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "jobs/job_record.h"
#include "jobs/job_run_values.h"

namespace varnock::jobs {
namespace {

constexpr std::string_view NO_NAME_TEXT = "(ไม่ระบุ)";

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += ',';
    joined += parts[i];
  }
  return joined;
}

// The cron day-of-week field: each day through the day map (unknown ones unchanged, for the
// trigger to refuse), or every day when there are none.
std::string day_of_week_field(const config::Json& record) {
  std::vector<std::string> days;
  for (auto& day : record_text_list(record, "days")) {
    const auto it = days_map().find(day);
    // `day` is moved from only when the map has no entry for it; otherwise the mapped text is
    // copied.
    days.push_back(it == days_map().end() ? std::move(day) : it->second);
  }
  return days.empty() ? "*" : join(days);
}

std::optional<Trigger> trigger_for(std::string_view token, const std::string& day_of_week,
                                   const TimeZonePtr& zone) {
  // The day field plays no part for this token: its trigger is built from the zone alone.
  if (token == EVERY_MINUTE_TOKEN) return Trigger::every_minute(zone);
  const auto hm = parse_hm_token(token);
  if (!hm) return std::nullopt;
  return Trigger::cron(day_of_week, hm->first, hm->second, zone);
}

}  // namespace

std::string schedule_entry_key(const config::JobRecord& job, std::string_view token) {
  // The address tells apart two records with the same name. An entry holds its record, so the
  // address cannot pass to another record while the entry exists.
  const auto identity = reinterpret_cast<std::uintptr_t>(job.get());
  return std::to_string(identity) + "-" + entry_time_name(token);
}

std::string entry_time_name(std::string_view token) {
  const auto hm = parse_hm_token(token);
  // Without an hour and minute the token itself becomes the key's ending. Otherwise "8:30" parses
  // to 8 and 30 and is rebuilt as "08:30".
  if (!hm) return std::string(token);
  const auto two_digits = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return two_digits(hm->first) + ":" + two_digits(hm->second);
}

std::string schedule_line(const config::Json& record) {
  // An absent name and a null one are treated alike, and so is a record that is not an object; the
  // checks run in this order because the later ones need an object.
  const bool named = record.is_object() && record.contains("name") && !record["name"].is_null();
  const std::string name = named ? member_text(record, "name") : std::string(NO_NAME_TEXT);
  std::string days = join(record_text_list(record, "days"));
  if (days.empty()) days = EVERY_DAY_TEXT;
  return "ตั้งตาราง: " + name + " -> " + join(record_text_list(record, "times")) + " " + days;
}

void _schedule_job(Scheduler& scheduler, const config::JobRecord& job, const LogFn& logmsg,
                   const RunFn& run_job) {
  const config::Json& record = *job;
  const std::string day_of_week = day_of_week_field(record);
  for (const auto& token : record_text_list(record, "times")) {
    auto trigger = trigger_for(token, day_of_week, scheduler.zone());
    // A skipped token still appears in the line logged below, which shows "times" as stored.
    if (!trigger) continue;
    scheduler.add_job(schedule_entry_key(job, token), std::move(*trigger), run_job, job);
  }
  logmsg(schedule_line(record));
}

void _schedule_all_enabled_jobs(Scheduler& scheduler, const config::Document& cfg,
                                const LogFn& logmsg, const RunFn& run_job) {
  for (const auto& job : cfg.jobs()) {
    // The null test comes first because both flag_is_on() and _schedule_job() are given the
    // dereferenced record.
    if (job && flag_is_on(*job, "enabled")) _schedule_job(scheduler, job, logmsg, run_job);
  }
}

void reschedule_all(Scheduler& scheduler, const config::Document& cfg, const LogFn& logmsg,
                    const RunFn& run_job) {
  // Must come before scheduling: entries of records since disabled, deleted or given other times
  // would otherwise keep firing.
  scheduler.remove_all_jobs();
  _schedule_all_enabled_jobs(scheduler, cfg, logmsg, run_job);
  logmsg(std::string(RESCHEDULED_TEXT));
}

}  // namespace varnock::jobs
