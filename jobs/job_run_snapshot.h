// The UI thread's half of a job run: the write-back of the editors' text into the selected record,
// then the copy that the worker works on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/document.h"
#include "jobs/run_host.h"

namespace varnock::jobs {

// The whole text of the main window's two editors, read on the UI thread when asked.
struct EditorTexts {
  std::function<std::string()> sql;      // txt_sql
  std::function<std::string()> message;  // txt_msg
};

// How an editor's whole text goes back into its record member.
enum class EditorTrim {
  // The template: white space at both ends goes (the text area's own final line break with it),
  // except line breaks at its start: "\n{id} - {name}" is a template without a header line, and
  // trimmed it would turn its first body line into the header.
  template_text,
  // The SQL: white space at both ends, which means nothing to the server.
  both_ends,
};

// Writes `editor_text` into `record[key]`, trimmed as `trim` says, unless the member is present
// and the editor still shows its text unchanged (as it was put there, with or without the text
// area's final line break): then the record is left exactly as stored. Selecting a job and saving
// or running it thus never changes what its stored texts mean.
void write_back_editor_text(config::Json& record, std::string_view key,
                            std::string_view editor_text, EditorTrim trim);

// Runs on the UI thread. When `selected` is the very object `job` (identity, not equal content),
// writes the SQL editor's text into its "sql", then the template editor's text into its
// "message", each through write_back_editor_text (in memory only; nothing is saved). Then copies
// the snapshot from `job` and `cfg`. A record that is not an object is neither written nor copied
// from.
RunSnapshot take_run_snapshot(const config::Document& cfg, const config::JobRecord& job,
                              const config::JobRecord& selected, const EditorTexts& editors);

}  // namespace varnock::jobs
