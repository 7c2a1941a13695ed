// The run history: one JSON line per run (runs.jsonl beside app.log), written as runs end and read
// at start to fill the job table's "ล่าสุด" column. A line holds what the run did and why it
// failed, never a token, a password or the chat's text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/run_record.h"

namespace varnock::jobs {

inline constexpr std::string_view RUN_HISTORY_FILE = "runs.jsonl";

// One record as one line of JSON (no line break), times as ISO 8601 in Bangkok time.
std::string run_history_line(const RunRecord& record);

// The record of one line; nothing for a damaged or foreign line.
std::optional<RunRecord> read_run_history_line(std::string_view line);

// Every readable record of a history file's text, in order; other lines are skipped.
std::vector<RunRecord> read_run_history(std::string_view text);

// The latest record of each job name, from records in the order they were written.
std::map<std::string, RunRecord> last_runs(const std::vector<RunRecord>& records);

}  // namespace varnock::jobs
