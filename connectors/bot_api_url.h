// The Bot API address of a bot, and the forms in which its token can appear in a text.
#pragma once

#include <string>
#include <string_view>

namespace varnock::connectors {

// "{api_url}/bot{token}/sendMessage". The token is percent-encoded except for letters, digits,
// "-", ".", "_", "~" and ":", so no token can change the path or add a query; a real token
// ("123456:ABC-def_ghi") stands unchanged. Trailing "/" of api_url are dropped; an empty api_url
// means DEFAULT_TELEGRAM_API_URL.
std::string send_message_url(std::string_view api_url, std::string_view bot_token);

// The same address for another method of the Bot API ("sendDocument").
std::string bot_method_url(std::string_view api_url, std::string_view bot_token,
                           std::string_view method);

// Every occurrence of the token, as given or as it stands in the URL, replaced by "***".
std::string redact_token(std::string_view text, std::string_view bot_token);

}  // namespace varnock::connectors
