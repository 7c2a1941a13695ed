#include "connectors/telegram.h"

#include <optional>
#include <thread>

#include "connectors/bot_api_url.h"
#include "connectors/bot_session.h"
#include "connectors/errors.h"

namespace varnock::connectors {
namespace {

// Telegram names the wait in whole seconds; a wait of nothing would only ask again at once.
std::optional<std::chrono::seconds> rate_limit_wait(const BotReply& reply) {
  if (!reply.retry_after) return std::nullopt;
  return std::chrono::seconds(std::max<long long>(*reply.retry_after, 1));
}

// One request, sent again after each wait the Bot API asks for (429) while the delivery's budget
// lasts; `waited` is what the delivery has waited so far.
template <typename Send>
void send_with_waits(BotSession& session, const DeliveryLimits& limits,
                     std::chrono::seconds& waited, Send send) {
  for (;;) {
    const BotReply reply = send();
    if (reply.ok) return;
    // A rate limit is an instruction to wait, not a refusal: failing there would lose the
    // rest of the report.
    const auto wait = rate_limit_wait(reply);
    // Compared as what is left of the budget: `waited + *wait` overflows for a retry_after
    // near the largest number, and the sum would then pass as a short wait.
    if (!wait || *wait > limits.rate_limit_budget - waited) {
      throw TelegramError(reply.description,
                          reply.status >= 500 ? DeliveryFailure::server : DeliveryFailure::other);
    }
    if (limits.wait) {
      limits.wait(*wait);
    } else {
      std::this_thread::sleep_for(*wait);
    }
    waited += *wait;
    session.use_fresh_connection();
  }
}

// One file after the text, under the chunks' rules; its failure leaves as `Failure`.
template <typename Failure, typename Send>
void send_file(BotSession& session, const DeliveryLimits& limits, std::chrono::seconds& waited,
               Send send) {
  try {
    send_with_waits(session, limits, waited, send);
  } catch (const TelegramError& failure) {
    throw Failure(failure.what(), failure.failure());
  } catch (const std::exception& failure) {
    throw Failure(failure.what());
  }
}

void send_all(const std::string& bot_token, const std::string& chat_id, const std::string& text,
              std::string_view api_url, const DeliveryLimits& limits, const NetworkRoute& network,
              const OutgoingDocument* document, const OutgoingDocument* photo,
              DeliveryProgress& progress) {
  const std::vector<std::string> chunks = _split_for_telegram(text);
  progress.chunks = chunks.size();
  BotSession session(bot_token, api_url, limits, network);
  std::chrono::seconds waited{0};
  for (const std::string& chunk : chunks) {
    send_with_waits(session, limits, waited, [&] { return session.send_message(chat_id, chunk); });
    ++progress.chunks_sent;
  }
  if (photo != nullptr) {
    send_file<PhotoError>(session, limits, waited,
                          [&] { return session.send_photo(chat_id, *photo); });
    progress.photo_sent = true;
  }
  if (document == nullptr) return;
  send_file<DocumentError>(session, limits, waited,
                           [&] { return session.send_document(chat_id, *document); });
  progress.document_sent = true;
}

}  // namespace

void _tg_send(const std::string& bot_token, const std::string& chat_id, const std::string& text,
              std::string_view api_url, const DeliveryLimits& limits, const NetworkRoute& network,
              const OutgoingDocument* document, DeliveryProgress* progress,
              const OutgoingDocument* photo) {
  DeliveryProgress own;
  DeliveryProgress& counted = progress != nullptr ? *progress : own;
  counted.chunks = 0;
  counted.chunks_sent = 0;
  counted.document_sent = false;
  counted.photo_sent = false;
  // The one road out of a delivery: whatever failed, its text leaves without the token.
  try {
    send_all(bot_token, chat_id, text, api_url, limits, network, document, photo, counted);
  } catch (const PhotoError& failure) {
    throw PhotoError(redact_token(failure.what(), bot_token), failure.failure());
  } catch (const DocumentError& failure) {
    throw DocumentError(redact_token(failure.what(), bot_token), failure.failure());
  } catch (const TelegramError& failure) {
    throw TelegramError(redact_token(failure.what(), bot_token), failure.failure());
  } catch (const std::exception& failure) {
    throw TelegramError(redact_token(failure.what(), bot_token));
  }
}

void send_telegram(const std::string& bot_token, const std::string& chat_id,
                   const std::string& text, std::string_view api_url,
                   std::string_view proxy_setting, const OutgoingDocument* document,
                   DeliveryProgress* progress, const OutgoingDocument* photo) {
  NetworkRoute network;
  network.proxy_setting = proxy_setting;
  _tg_send(bot_token, chat_id, text, api_url, {}, network, document, progress, photo);
}

}  // namespace varnock::connectors
