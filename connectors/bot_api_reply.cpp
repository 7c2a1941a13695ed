#include "connectors/bot_api_reply.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace varnock::connectors {

BotReply read_bot_reply(long http_status, std::string_view body) {
  const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    return {false,
            "The Telegram Bot API answered HTTP " + std::to_string(http_status) +
                " without a readable reply.",
            std::nullopt, http_status};
  }
  const auto ok = json.find("ok");
  if (ok != json.end() && ok->is_boolean() && ok->get<bool>())
    return {true, {}, std::nullopt, http_status};

  BotReply reply;
  reply.status = http_status;
  const auto description = json.find("description");
  if (description != json.end() && description->is_string() &&
      !description->get<std::string>().empty()) {
    reply.description = description->get<std::string>();
  } else {
    const auto code = json.find("error_code");
    reply.description =
        "The Telegram Bot API refused the message (error " +
        (code != json.end() && code->is_number_integer() ? code->dump()
                                                         : std::to_string(http_status)) +
        ").";
  }
  const auto parameters = json.find("parameters");
  if (parameters != json.end() && parameters->is_object()) {
    const auto retry_after = parameters->find("retry_after");
    if (retry_after != parameters->end() && retry_after->is_number_unsigned()) {
      // Beyond the largest signed number it is still a wait far past any budget, not a negative.
      reply.retry_after = static_cast<long long>(std::min<std::uint64_t>(
          retry_after->get<std::uint64_t>(), std::numeric_limits<long long>::max()));
    } else if (retry_after != parameters->end() && retry_after->is_number_integer()) {
      reply.retry_after = retry_after->get<long long>();
    }
  }
  return reply;
}

}  // namespace varnock::connectors
