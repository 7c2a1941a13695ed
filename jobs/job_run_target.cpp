#include "jobs/job_run_target.h"

#include <initializer_list>

#include "jobs/job_run_values.h"

namespace varnock::jobs {
namespace {

bool unit_matches(const config::Json& entry, std::string_view unit_name) {
  if (!entry.is_object()) return false;
  const auto it = entry.find("unit");
  if (it == entry.end()) return unit_name.empty();
  return it->is_string() && it->get_ref<const std::string&>() == unit_name;
}

// The member of the first level that sets it; the empty text when none does.
std::string first_set(std::string_view key, std::initializer_list<const config::Json*> levels) {
  for (const config::Json* level : levels) {
    if (level && member_is_set(*level, key)) return member_text(*level, key);
  }
  return {};
}

}  // namespace

const config::Json* find_unit_entry(const config::Json& telegram_list, std::string_view unit_name) {
  if (!telegram_list.is_array()) return nullptr;
  for (const auto& entry : telegram_list) {
    if (unit_matches(entry, unit_name)) return &entry;
  }
  return nullptr;
}

const config::Json* find_unit_cfg(const config::Json& cfg, std::string_view unit_name) {
  if (!cfg.is_object()) return nullptr;
  const auto it = cfg.find("telegram_list");
  return it == cfg.end() ? nullptr : find_unit_entry(*it, unit_name);
}

DeliveryTarget resolve_delivery_target(const config::Json& job, const config::Json& telegram_list,
                                       const config::Json& telegram) {
  // No matching entry counts as an entry with no keys: a null level is skipped.
  const config::Json* unit_entry = find_unit_entry(telegram_list, member_text(job, "unit"));
  return DeliveryTarget{
      first_set("bot_token", {&job, unit_entry, &telegram}),
      first_set("chat_id", {&job, unit_entry, &telegram}),
      first_set("unit", {&job, &telegram}),
  };
}

}  // namespace varnock::jobs
