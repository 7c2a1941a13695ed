// Delivery of a finished text to one Telegram chat through the Bot API.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::connectors {

inline constexpr std::size_t TELEGRAM_HARD_LIMIT = 4096;
inline constexpr std::size_t SAFE_LIMIT = 3900;
inline constexpr std::string_view DEFAULT_TELEGRAM_API_URL = "https://api.telegram.org";

// Cuts text into chunks at line boundaries; lengths in code points. Never empty.
std::vector<std::string> _split_for_telegram(std::string_view text, std::size_t limit = SAFE_LIMIT);

// Sends every chunk in order through one bot session; returns once all are sent. Throws
// TelegramError (connectors/errors.h) whose text never holds the token. `api_url` is the Bot API
// base URL (the document's optional "telegram_api_url").
void send_telegram(const std::string& bot_token, const std::string& chat_id,
                   const std::string& text, std::string_view api_url = DEFAULT_TELEGRAM_API_URL);

}  // namespace varnock::connectors
