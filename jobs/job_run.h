// A job run: from the record's SQL to a Telegram chat, on a worker thread of its own, ending with
// exactly one line in the run log (none only when the UI is gone before the run could start).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "config/document.h"
#include "jobs/run_host.h"
#include "jobs/run_record.h"

namespace varnock::jobs {

inline constexpr std::size_t PREVIEW_LIMIT = 200;

// Final lines; "[{name}] " goes before each but NO_TARGET_TEXT.
inline constexpr std::string_view SKIPPED_TEXT = "ไม่มีข้อมูล -> ข้าม";
inline constexpr std::string_view NOTHING_TO_SEND_TEXT = "ไม่มีข้อความจะส่ง";
inline constexpr std::string_view NO_TARGET_TEXT = "ยังไม่ได้ตั้งค่า bot_token / chat_id";
inline constexpr std::string_view FAILED_TEXT = "เกิดข้อผิดพลาด: ";
// The failure text of a record without "sql".
inline constexpr std::string_view NO_SQL_TEXT = "งานนี้ไม่มีคำสั่ง SQL (\"sql\")";

// Starts a run of `job` on a worker thread and returns at once. Any thread may call it. At most
// MAX_CONCURRENT_RUNS runs of one host are under way at once; further runs wait in order for a
// worker and are never dropped.
// `start` says what started it (the scheduler's fire time, "▶️TG", a second try).
void _run_job(std::shared_ptr<RunHost> host, config::JobRecord job, RunStart start = {});

// The worker's body, on the calling thread: snapshot, query, preview, render, send, one line,
// then the run's record to the host.
// `live`, when given, is filled in as the run goes (RunningJobs::cut_short reads it).
void run_job_steps(RunHost& host, const config::JobRecord& job, const RunStart& start = {},
                   LiveRun* live = nullptr);

// Said in the log when "▶️TG" is pressed for a job whose run has not ended: a second run would
// send the report twice.
inline constexpr std::string_view ALREADY_RUNNING_TEXT = "กำลังทำงานอยู่ ไม่เริ่มซ้ำจนกว่ารอบนี้จะจบ";

// The "▶️TG" action: runs the selected record when it has at least one key, whether enabled or
// not; with no selection (or an empty record) it does nothing. A record with a run under way or
// waiting is not started again: `logmsg` gets "[{name}] " + ALREADY_RUNNING_TEXT. Returns whether
// it ran one.
bool run_selected_job_now(const config::JobRecord& selected, const RunningJobs& running,
                          const std::function<void(const config::JobRecord&)>& run_job,
                          const std::function<void(std::string)>& logmsg);

// Every backslash followed by "n", found from the left without overlap, becomes one LF.
std::string replace_escaped_newlines(std::string_view text);

}  // namespace varnock::jobs
