#include "jobs/job_run_snapshot.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "util/text.h"

namespace varnock::jobs {
namespace {

constexpr std::array<std::string_view, 7> RECORD_KEYS = {
    "name", "sql", "message", "unit", "bot_token", "chat_id", "skip_when_empty"};

config::Json member_or_null(const config::Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? config::Json() : *it;
}

}  // namespace

RunSnapshot take_run_snapshot(const config::Document& cfg, const config::JobRecord& job,
                              const config::JobRecord& selected, const EditorTexts& editors) {
  RunSnapshot snapshot;
  if (!job || !job->is_object()) return snapshot;
  config::Json& record = *job;
  if (selected.get() == job.get()) {
    if (editors.sql) record["sql"] = util::trim(editors.sql());
    if (editors.message) record["message"] = util::trim(editors.message());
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
  if (api_url.is_string()) snapshot.telegram_api_url = api_url.get<std::string>();
  return snapshot;
}

}  // namespace varnock::jobs
