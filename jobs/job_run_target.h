// Where a run delivers: the bot token, the chat id and the unit named in the "sent" line, each
// from the first level that sets it: the job, then its unit entry, then the default target.
#pragma once

#include <string>
#include <string_view>

#include "config/document.h"

namespace varnock::jobs {

// The first element of `cfg`'s "telegram_list", in array order, whose "unit" (absent counts as
// the empty text) equals `unit_name` exactly; nullptr when none matches or there is no list.
// `cfg` is the document's root object, or any object holding a "telegram_list".
const config::Json* find_unit_cfg(const config::Json& cfg, std::string_view unit_name);

// The same search in a "telegram_list" value itself.
const config::Json* find_unit_entry(const config::Json& telegram_list, std::string_view unit_name);

struct DeliveryTarget {
  std::string bot_token;  // empty when no level sets it
  std::string chat_id;    // empty when no level sets it
  std::string unit;       // the job's "unit" if set, else the default target's (maybe empty)
};

// `job` is the record (or its snapshot), `telegram_list` the unit entries, `telegram` the default
// delivery target. Token and chat id are resolved each on its own.
DeliveryTarget resolve_delivery_target(const config::Json& job, const config::Json& telegram_list,
                                       const config::Json& telegram);

}  // namespace varnock::jobs
