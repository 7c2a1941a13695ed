// The document's two settings for runs that fail: a second try, and an alert to a chat of its
// own. Both are top-level members that the normaliser never adds: a document without them asks
// for no retries and no alerts.
#pragma once

#include "config/document.h"

namespace varnock::config {

inline constexpr const char* RETRY_FAILED_RUNS = "retry_failed_runs";
// Shaped like "telegram": "unit", "bot_token" (sealed in the file) and "chat_id".
inline constexpr const char* ALERT_TARGET = "alert_target";

// On only when the member is the JSON value true: a hand-written "yes" or 1 is not a choice the
// settings dialog could have made.
bool retry_failed_runs(const Json& root);
bool retry_failed_runs(const Document& cfg);

// The "alert_target" object as stored, or nullptr when it is absent or not an object.
const Json* alert_target_setting(const Json& root);

}  // namespace varnock::config
