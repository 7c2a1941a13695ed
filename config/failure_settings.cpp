#include "config/failure_settings.h"

namespace varnock::config {

bool retry_failed_runs(const Json& root) {
  if (!root.is_object()) return false;
  const auto found = root.find(RETRY_FAILED_RUNS);
  return found != root.end() && found->is_boolean() && found->get<bool>();
}

bool retry_failed_runs(const Document& cfg) {
  return retry_failed_runs(cfg.root());
}

const Json* alert_target_setting(const Json& root) {
  if (!root.is_object()) return nullptr;
  const auto found = root.find(ALERT_TARGET);
  return found != root.end() && found->is_object() ? &*found : nullptr;
}

}  // namespace varnock::config
