// One bot session: a libcurl handle kept for every sendMessage of one delivery, and its files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "connectors/bot_api_reply.h"
#include "connectors/curl_handles.h"
#include "connectors/network_setup.h"
#include "connectors/telegram.h"

namespace varnock::connectors {

class BotSession {
 public:
  // Throws TelegramError when the handle cannot be set up.
  BotSession(std::string_view bot_token, std::string_view api_url, const DeliveryLimits& limits,
             const NetworkRoute& network = {});
  BotSession(BotSession&&) = delete;  // libcurl holds pointers into the session
  BotSession& operator=(BotSession&&) = delete;

  // Posts exactly chat_id and text and returns the Bot API's answer. Throws TelegramError saying
  // why no answer arrived (transfer_failure.h), the proxy's sign-in masked. Texts may hold the
  // token; the caller redacts.
  //
  // The request goes out at most once. libcurl resends a request by itself when a reused
  // connection dies before any answer byte ("Connection died, retrying a fresh connect"), but
  // the Bot API may have received and delivered it already. The body is therefore handed over
  // through a read callback that refuses to be rewound once any of it was read, so such a resend
  // fails instead, and the caller reports the chunk as lost rather than sending it twice.
  BotReply send_message(std::string_view chat_id, std::string_view text);

  // Posts chat_id, caption (when not empty) and the document as a multipart form to sendDocument,
  // under the same rule: the file goes out at most once per call, a resend libcurl would make is
  // refused. Throws TelegramError as send_message does, and with the reader's own text when
  // reading the file fails.
  BotReply send_document(std::string_view chat_id, const OutgoingDocument& document);

  // The same for a picture, to sendPhoto (the part "photo"), within the time limit of a message:
  // a chart is a few hundred kilobytes at most.
  BotReply send_photo(std::string_view chat_id, const OutgoingDocument& photo);

  // The next message goes on a new connection, and the old one is closed: after a wait of
  // seconds (429) the server may be closing it just as the request goes out, and then the
  // request could neither be resent nor be known to have arrived.
  void use_fresh_connection() { fresh_connection_ = true; }

 private:
  static std::size_t on_data(char* data, std::size_t size, std::size_t count, void* session);
  static std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* session);
  static int on_seek(void* session, curl_off_t offset, int origin);
  static std::size_t on_document_read(char* buffer, std::size_t size, std::size_t count,
                                      void* session);
  static int on_document_seek(void* session, curl_off_t offset, int origin);
  std::string escape(std::string_view value) const;
  // One multipart upload of `file` as the form part `part` to `url`.
  BotReply send_file(const std::string& url, const char* part, long timeout_ms,
                     std::string_view chat_id, const OutgoingDocument& file,
                     std::string_view resend_refused_text);
  // One transfer as set up; a refused resend fails with `resend_refused_text`.
  BotReply perform(std::string_view resend_refused_text);

  CurlEasy easy_;
  CurlHeaders headers_;
  std::string url_;
  std::string document_url_;
  std::string photo_url_;
  long request_timeout_ms_ = 0;
  long document_timeout_ms_ = 0;
  const OutgoingDocument* document_ = nullptr;  // during send_document only
  std::uint64_t document_read_ = 0;             // bytes of it handed to libcurl so far
  std::string document_failure_;                // the reader's failure, if any
  ProxyChoice route_;
  std::string body_;
  std::size_t body_read_ = 0;  // bytes of body_ handed to libcurl so far
  bool resend_refused_ = false;
  bool fresh_connection_ = false;
  std::string answer_;
  bool answer_too_large_ = false;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace varnock::connectors
