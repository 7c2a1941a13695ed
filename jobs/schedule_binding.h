// Binds job records to the scheduler: one entry per enabled record and distinct valid time
// token, each holding the record object itself and firing the job run with it. These run on the
// UI thread, which owns the document.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/document.h"
#include "jobs/scheduler.h"

namespace varnock::jobs {

// Appends one line to the run log (the host adds the time stamp).
using LogFn = std::function<void(const std::string&)>;
// Starts a run of the record and returns at once (the job run's _run_job).
using RunFn = Scheduler::Callback;

inline constexpr std::string_view RESCHEDULED_TEXT = "รีสเกดูลใหม่แล้ว";

// A number naming the record object among all records in memory, "-", the time the token names.
// "08:30", "8:30" and "๐๘:๓๐" name one minute and so share one entry: a job fires at most once
// at that minute, however its tokens were typed.
std::string schedule_entry_key(const config::JobRecord& job, std::string_view token);

// An H:M token as "HH:MM" (zero-padded ASCII); any other token ("*") as it stands.
std::string entry_time_name(std::string_view token);

// "ตั้งตาราง: {name} -> {times} {days}", with the tokens and days as stored.
std::string schedule_line(const config::Json& record);

// Adds the entries of one record (invalid tokens skipped silently), then logs its schedule line.
void _schedule_job(Scheduler& scheduler, const config::JobRecord& job, const LogFn& logmsg,
                   const RunFn& run_job);

// _schedule_job for every record of "jobs" whose "enabled" is on, in array order.
void _schedule_all_enabled_jobs(Scheduler& scheduler, const config::Document& cfg,
                                const LogFn& logmsg, const RunFn& run_job);

// Removes every entry, schedules every enabled record afresh, logs "รีสเกดูลใหม่แล้ว".
void reschedule_all(Scheduler& scheduler, const config::Document& cfg, const LogFn& logmsg,
                    const RunFn& run_job);

}  // namespace varnock::jobs
