// The UI thread's half of a job run: the write-back of the editors' text into the selected record,
// then the copy that the worker works on.
#pragma once

#include <functional>
#include <string>

#include "config/document.h"
#include "jobs/run_host.h"

namespace varnock::jobs {

// The whole text of the main window's two editors, read on the UI thread when asked.
struct EditorTexts {
  std::function<std::string()> sql;      // txt_sql
  std::function<std::string()> message;  // txt_msg
};

// Runs on the UI thread. When `selected` is the very object `job` (identity, not equal content),
// writes the SQL editor's text, trimmed, into its "sql", then the template editor's text, trimmed,
// into its "message" (in memory only; nothing is saved). Then copies the snapshot from `job` and
// `cfg`. A record that is not an object is neither written nor copied from.
RunSnapshot take_run_snapshot(const config::Document& cfg, const config::JobRecord& job,
                              const config::JobRecord& selected, const EditorTexts& editors);

}  // namespace varnock::jobs
