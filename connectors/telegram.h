// Delivery of a finished text to one Telegram chat through the Bot API.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "connectors/network_route.h"

namespace varnock::connectors {

inline constexpr std::size_t TELEGRAM_HARD_LIMIT = 4096;
inline constexpr std::size_t SAFE_LIMIT = 3900;
inline constexpr std::string_view DEFAULT_TELEGRAM_API_URL = "https://api.telegram.org";
// The largest file a bot may send through the Bot API (sendDocument): 50 MB.
inline constexpr std::uint64_t TELEGRAM_DOCUMENT_LIMIT = 50ull * 1024 * 1024;

// A file sent after the text, to the same chat, with the Bot API's sendDocument (or, for a
// picture, sendPhoto).
struct OutgoingDocument {
  std::string file_name;  // as the chat shows it
  std::string caption;    // a short line under the file
  std::string content_type = "application/octet-stream";
  std::uint64_t size = 0;
  // Copies up to `n` bytes from `offset` into `buffer` and returns how many (0 only past the
  // end). Called again from offset 0 when the Bot API asks to wait (429) and the file goes again.
  // May throw; the delivery then fails with the exception's text.
  std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t n)> read_at;
};

// How far a delivery got, filled in as it goes, whether it ends well or not. Another thread may
// read it meanwhile (a program closing during the send says how far it got).
struct DeliveryProgress {
  std::atomic<std::size_t> chunks{0};       // the text's chunks
  std::atomic<std::size_t> chunks_sent{0};  // those the Bot API confirmed
  std::atomic<bool> document_sent{false};
  std::atomic<bool> photo_sent{false};
};

// Cuts text into chunks at line boundaries; lengths in code points. Never empty.
std::vector<std::string> _split_for_telegram(std::string_view text, std::size_t limit = SAFE_LIMIT);

// Sends every chunk in order through one bot session; returns once all are sent. Throws
// TelegramError (connectors/errors.h) whose text never holds the token. `api_url` is the Bot API
// base URL (the document's optional "telegram_api_url"), `proxy_setting` the document's
// "telegram_proxy" (connectors/proxy_choice.h says how the proxy is chosen); `document`, when
// given, follows the text, and `photo`, when given, goes between them (see _tg_send).
void send_telegram(const std::string& bot_token, const std::string& chat_id,
                   const std::string& text, std::string_view api_url = DEFAULT_TELEGRAM_API_URL,
                   std::string_view proxy_setting = {}, const OutgoingDocument* document = nullptr,
                   DeliveryProgress* progress = nullptr, const OutgoingDocument* photo = nullptr);

// The time limits of one delivery.
struct DeliveryLimits {
  std::chrono::milliseconds connect_timeout{10'000};
  // One request, from connecting to the last byte of the answer.
  std::chrono::milliseconds request_timeout{60'000};
  // The same for a document: 50 MB take minutes on a slow office line.
  std::chrono::milliseconds document_timeout{1'800'000};
  // "429 Too Many Requests" asks the sender to wait `retry_after` seconds; the chunk is sent
  // again after that wait. The waits of one delivery may add up to this much; a wait that would
  // go beyond it fails the delivery at once with the Bot API's description.
  std::chrono::seconds rate_limit_budget{300};
  // How a wait is spent; empty means sleeping on the calling thread.
  std::function<void(std::chrono::seconds)> wait;
};

// The body of a delivery: one bot session (one connection, reused) for every chunk, each sent
// only after the answer to the one before; the first failure ends it and the rest is not sent.
// With a document, it follows the last chunk through the same session, under the same rules (one
// send, 429 waits from the same budget); its failure is a DocumentError, whose text never holds
// the token either. A photo (sendPhoto) goes after the last chunk and before the document, under
// the same rules; its failure is a PhotoError, and the document is then not sent.
void _tg_send(const std::string& bot_token, const std::string& chat_id, const std::string& text,
              std::string_view api_url = DEFAULT_TELEGRAM_API_URL,
              const DeliveryLimits& limits = {}, const NetworkRoute& network = {},
              const OutgoingDocument* document = nullptr, DeliveryProgress* progress = nullptr,
              const OutgoingDocument* photo = nullptr);

}  // namespace varnock::connectors
