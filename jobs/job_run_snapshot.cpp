/*
 * Prepares a run on the UI thread: the editors' text goes back into the record first, when that
 * record is the selected one, and only then are its listed members and the root's database and
 * delivery settings copied into a RunSnapshot. This order makes the run use the text on screen,
 * saved or not.
 */
#include "jobs/job_run_snapshot.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "jobs/job_run_values.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnock::jobs {
namespace {

// A key the run reads must be listed here, or it reads as absent: "skip_when_empty" would then be
// on whatever the record says.
constexpr std::array<std::string_view, 9> RECORD_KEYS = {
    "name",        "sql",  "message", "unit", "bot_token", "chat_id", "skip_when_empty",
    "attach_xlsx", "chart"};

config::Json member_or_null(const config::Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? config::Json() : *it;
}

// White space removed at the end, and at the start up to the first line break, which stays.
std::string trim_template(std::string_view text) {
  // These start values make a text of white space alone come out empty. For two spaces, a line
  // break, "{id}" and a space, begin is 2 (the line break) and end is 7 (after the brace).
  std::size_t begin = text.size();
  std::size_t end = 0;
  bool leading = true;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t cp = util::next_code_point(text, pos);
    if (leading && (!util::is_white_space(cp) || util::is_line_separator(cp))) {
      begin = at;
      leading = false;
    }
    if (!util::is_white_space(cp)) end = pos;
  }
  return end > begin ? std::string(text.substr(begin, end - begin)) : std::string();
}

}  // namespace

void write_back_editor_text(config::Json& record, std::string_view key,
                            std::string_view editor_text, EditorTrim trim) {
  if (record.contains(key)) {
    // The text area hands back what it was given plus a final line break of its own.
    const std::string shown = member_text(record, key);
    if (editor_text == shown || editor_text == shown + "\n") return;
  }
  record[std::string(key)] =
      trim == EditorTrim::template_text ? trim_template(editor_text) : util::trim(editor_text);
}

RunSnapshot take_run_snapshot(const config::Document& cfg, const config::JobRecord& job,
                              const config::JobRecord& selected, const EditorTexts& editors) {
  RunSnapshot snapshot;
  if (!job || !job->is_object()) return snapshot;
  config::Json& record = *job;
  if (selected.get() == job.get()) {
    if (editors.sql) write_back_editor_text(record, "sql", editors.sql(), EditorTrim::both_ends);
    if (editors.message) {
      write_back_editor_text(record, "message", editors.message(), EditorTrim::template_text);
    }
  }
  for (const auto& [key, value] : record.items()) {
    if (std::find(RECORD_KEYS.begin(), RECORD_KEYS.end(), key) != RECORD_KEYS.end()) {
      snapshot.job[key] = value;
    }
  }
  const config::Json& root = cfg.root();
  snapshot.db = member_or_null(root, "db");
  snapshot.telegram = member_or_null(root, "telegram");
  snapshot.telegram_list = member_or_null(root, "telegram_list");
  const config::Json api_url = member_or_null(root, "telegram_api_url");
  // Any other type leaves the member unset, and the run takes the default address.
  if (api_url.is_string()) snapshot.telegram_api_url = api_url.get<std::string>();
  const config::Json proxy = member_or_null(root, "telegram_proxy");
  if (proxy.is_string()) snapshot.telegram_proxy = proxy.get<std::string>();
  return snapshot;
}

}  // namespace varnock::jobs
