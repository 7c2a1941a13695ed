// Reading the Bot API's answer to one request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnock::connectors {

struct BotReply {
  bool ok = false;
  std::string description;               // why it failed, for the operator; empty when ok
  std::optional<long long> retry_after;  // seconds, when the Bot API asks to wait (429)
  long status = 0;                       // the HTTP status
};

// {"ok":true,...} is success. Anything else is a failure described by the Bot API's own
// "description", or, without one, by the HTTP status.
BotReply read_bot_reply(long http_status, std::string_view body);

}  // namespace varnock::connectors
