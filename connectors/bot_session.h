// One bot session: a libcurl handle kept for every sendMessage of one delivery.
#pragma once

#include <string>
#include <string_view>

#include "connectors/bot_api_reply.h"
#include "connectors/curl_handles.h"
#include "connectors/telegram.h"

namespace varnock::connectors {

class BotSession {
 public:
  // Throws TelegramError when the handle cannot be set up.
  BotSession(std::string_view bot_token, std::string_view api_url, const DeliveryLimits& limits);
  BotSession(BotSession&&) = delete;  // libcurl holds pointers into the session
  BotSession& operator=(BotSession&&) = delete;

  // Posts exactly chat_id and text and returns the Bot API's answer. Throws TelegramError with
  // libcurl's text when no answer arrives. Texts may hold the token; the caller redacts.
  BotReply send_message(std::string_view chat_id, std::string_view text);

 private:
  static std::size_t on_data(char* data, std::size_t size, std::size_t count, void* session);
  std::string escape(std::string_view value) const;

  CurlEasy easy_;
  CurlHeaders headers_;
  std::string url_;
  std::string body_;
  std::string answer_;
  bool answer_too_large_ = false;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace varnock::connectors
