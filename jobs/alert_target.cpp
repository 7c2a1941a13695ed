/*
 * Finds the bot token and the chat id one at a time, so one may come from the alert setting and
 * the other from the unit entry it names. The result is all or nothing: a missing half gives
 * nullopt.
 */
#include "jobs/alert_target.h"

#include "config/failure_settings.h"
#include "jobs/job_run_target.h"
#include "jobs/job_run_values.h"

namespace varnock::jobs {
namespace {

// Empty text means that neither place has the key; alert_target turns that into nullopt.
std::string own_or_unit(const config::Json& alert, const config::Json* unit_entry,
                        std::string_view key) {
  if (member_is_set(alert, key)) return member_text(alert, key);
  if (unit_entry != nullptr && member_is_set(*unit_entry, key))
    return member_text(*unit_entry, key);
  return {};
}

}  // namespace

std::optional<AlertTarget> alert_target(const config::Json& root) {
  const config::Json* alert = config::alert_target_setting(root);
  if (alert == nullptr) return std::nullopt;
  AlertTarget target;
  target.unit = member_text(*alert, "unit");
  const config::Json* unit_entry = target.unit.empty() ? nullptr : find_unit_cfg(root, target.unit);
  target.bot_token = own_or_unit(*alert, unit_entry, "bot_token");
  target.chat_id = own_or_unit(*alert, unit_entry, "chat_id");
  if (target.bot_token.empty() || target.chat_id.empty()) return std::nullopt;
  return target;
}

std::optional<AlertTarget> alert_target(const config::Document& cfg) {
  return alert_target(cfg.root());
}

}  // namespace varnock::jobs
