// Where alerts about failed runs go: the document's "alert_target", resolved like a job's
// delivery target. Its own token and chat id come first; a unit named there fills what it lacks.
#pragma once

#include <optional>
#include <string>

#include "config/document.h"

namespace varnock::jobs {

struct AlertTarget {
  std::string bot_token;
  std::string chat_id;
  std::string unit;  // as the setting names it (maybe empty)
  bool operator==(const AlertTarget&) const = default;
};

// nullopt when no alerts are asked for ("alert_target" absent or not an object) or when the
// setting leaves the token or the chat id unknown (a unit that is no longer listed, say): an alert
// would have nowhere to go. An empty "unit" names no unit entry. `root` is the document's root
// object (or a snapshot holding "alert_target" and "telegram_list").
std::optional<AlertTarget> alert_target(const config::Json& root);
std::optional<AlertTarget> alert_target(const config::Document& cfg);

}  // namespace varnock::jobs
