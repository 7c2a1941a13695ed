#include "connectors/bot_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "connectors/bot_api_transport.h"
#include "connectors/bot_api_url.h"
#include "connectors/errors.h"
#include "connectors/transfer_failure.h"
#include "util/secret_filter.h"

namespace varnock::connectors {
namespace {

// A sendMessage answer is a few kilobytes; anything far larger is not the Bot API.
constexpr std::size_t max_answer_bytes = 1 << 20;

}  // namespace

BotSession::BotSession(std::string_view bot_token, std::string_view api_url,
                       const DeliveryLimits& limits, const NetworkRoute& network)
    : url_(send_message_url(api_url, bot_token)),
      document_url_(bot_method_url(api_url, bot_token, "sendDocument")),
      photo_url_(bot_method_url(api_url, bot_token, "sendPhoto")),
      request_timeout_ms_(static_cast<long>(limits.request_timeout.count())),
      document_timeout_ms_(static_cast<long>(limits.document_timeout.count())) {
  require_safe_transport(url_);
  if (!easy_ || !headers_.append("Expect:")) {
    throw TelegramError("The HTTPS client could not start a Telegram Bot API session.");
  }
  CURL* easy = easy_.native();
  // Never verbose: the URL holds the token.
  set_option(easy, CURLOPT_VERBOSE, 0L);
  set_option(easy, CURLOPT_NOSIGNAL, 1L);
  set_option(easy, CURLOPT_ERRORBUFFER, error_);
  set_option(easy, CURLOPT_URL, url_.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  set_option(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  set_option(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  route_ = apply_network_route(easy, url_, network);
  set_option(easy, CURLOPT_FOLLOWLOCATION, 0L);
  set_option(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  set_option(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.request_timeout.count()));
  // A chunk is tens of kilobytes once escaped; waiting for "100 Continue" only costs time.
  set_option(easy, CURLOPT_HTTPHEADER, headers_.native());
  set_option(easy, CURLOPT_POST, 1L);
  // One connection per session: a new one replaces (and closes) the old.
  set_option(easy, CURLOPT_MAXCONNECTS, 1L);
  set_option(easy, CURLOPT_READFUNCTION, &BotSession::on_read);
  set_option(easy, CURLOPT_READDATA, this);
  set_option(easy, CURLOPT_SEEKFUNCTION, &BotSession::on_seek);
  set_option(easy, CURLOPT_SEEKDATA, this);
  set_option(easy, CURLOPT_WRITEFUNCTION, &BotSession::on_data);
  set_option(easy, CURLOPT_WRITEDATA, this);
}

std::string BotSession::escape(std::string_view value) const {
  CurlText escaped(curl_easy_escape(easy_.native(), value.data(), static_cast<int>(value.size())));
  if (!escaped) throw TelegramError("The message could not be prepared for sending.");
  return escaped.get();
}

BotReply BotSession::send_message(std::string_view chat_id, std::string_view text) {
  body_ = "chat_id=" + escape(chat_id) + "&text=" + escape(text);
  body_read_ = 0;

  CURL* easy = easy_.native();
  set_option(easy, CURLOPT_URL, url_.c_str());
  set_option(easy, CURLOPT_POST, 1L);
  set_option(easy, CURLOPT_TIMEOUT_MS, request_timeout_ms_);
  set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
  return perform(
      "The connection to the Telegram Bot API broke after a message was sent and before the "
      "answer came; the message may have arrived, so it was not sent again and the rest of the "
      "report was not sent.");
}

BotReply BotSession::send_document(std::string_view chat_id, const OutgoingDocument& document) {
  return send_file(
      document_url_, "document", document_timeout_ms_, chat_id, document,
      "The connection to the Telegram Bot API broke after the file was sent and before the "
      "answer came; the file may have arrived, so it was not sent again.");
}

BotReply BotSession::send_photo(std::string_view chat_id, const OutgoingDocument& photo) {
  return send_file(
      photo_url_, "photo", request_timeout_ms_, chat_id, photo,
      "The connection to the Telegram Bot API broke after the chart was sent and before the "
      "answer came; the chart may have arrived, so it was not sent again.");
}

BotReply BotSession::send_file(const std::string& url, const char* part, long timeout_ms,
                               std::string_view chat_id, const OutgoingDocument& document,
                               std::string_view resend_refused_text) {
  CURL* easy = easy_.native();
  CurlMime form(easy);
  if (!form) throw TelegramError("The file could not be prepared for sending.");
  const auto add_field = [&form](const char* name, std::string_view value) {
    curl_mimepart* part = curl_mime_addpart(form.native());
    if (part == nullptr || curl_mime_name(part, name) != CURLE_OK ||
        curl_mime_data(part, value.data(), value.size()) != CURLE_OK) {
      throw TelegramError("The file could not be prepared for sending.");
    }
  };
  add_field("chat_id", chat_id);
  if (!document.caption.empty()) add_field("caption", document.caption);
  curl_mimepart* file = curl_mime_addpart(form.native());
  if (file == nullptr || curl_mime_name(file, part) != CURLE_OK ||
      curl_mime_filename(file, document.file_name.c_str()) != CURLE_OK ||
      curl_mime_type(file, document.content_type.c_str()) != CURLE_OK ||
      curl_mime_data_cb(file, static_cast<curl_off_t>(document.size), &BotSession::on_document_read,
                        &BotSession::on_document_seek, nullptr, this) != CURLE_OK) {
    throw TelegramError("The file could not be prepared for sending.");
  }
  document_ = &document;
  document_read_ = 0;
  document_failure_.clear();
  set_option(easy, CURLOPT_URL, url.c_str());
  set_option(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
  set_option(easy, CURLOPT_MIMEPOST, form.native());
  struct Detach {  // the handle never keeps a form that is gone
    BotSession& session;
    ~Detach() {
      curl_easy_setopt(session.easy_.native(), CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
      session.document_ = nullptr;
    }
  } detach{*this};
  return perform(resend_refused_text);
}

BotReply BotSession::perform(std::string_view resend_refused_text) {
  resend_refused_ = false;
  answer_.clear();
  answer_too_large_ = false;
  error_[0] = '\0';

  CURL* easy = easy_.native();
  set_option(easy, CURLOPT_FRESH_CONNECT, fresh_connection_ ? 1L : 0L);
  fresh_connection_ = false;
  const CURLcode result = curl_easy_perform(easy);
  if (answer_too_large_) {
    throw TelegramError("The Telegram Bot API address gave an answer too large to be the Bot API.");
  }
  if (resend_refused_) {
    throw TelegramError(std::string(resend_refused_text));
  }
  if (!document_failure_.empty()) throw TelegramError(document_failure_);
  if (result != CURLE_OK) {
    TransferFailure failure{result, error_[0] != '\0' ? error_ : curl_easy_strerror(result)};
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &failure.proxy_answer);
    // libcurl's own text may quote what it was handed (the proxy's address among it); the
    // proxy's sign-in never travels in that address, and is masked here all the same.
    util::SecretFilter sign_in;
    sign_in.remember(route_.user);
    sign_in.remember(route_.password);
    // Failed before the request began to go out (no connection, proxy tunnel or handshake):
    // nothing can have arrived, so a later try cannot send anything twice.
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    throw TelegramError(
        sign_in.scrub(describe_transfer_failure(failure, url_target(url_).host, route_)),
        pretransfer == 0 ? DeliveryFailure::unreachable : DeliveryFailure::other);
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return read_bot_reply(status, answer_);
}

std::size_t BotSession::on_read(char* buffer, std::size_t size, std::size_t count, void* session) {
  auto& self = *static_cast<BotSession*>(session);
  const std::size_t bytes = std::min(size * count, self.body_.size() - self.body_read_);
  std::memcpy(buffer, self.body_.data() + self.body_read_, bytes);
  self.body_read_ += bytes;
  return bytes;
}

int BotSession::on_seek(void* session, curl_off_t offset, int origin) {
  auto& self = *static_cast<BotSession*>(session);
  // Going back before anything was read is no resend; after that it would be one.
  if (self.body_read_ == 0 && offset == 0 && origin == SEEK_SET) return CURL_SEEKFUNC_OK;
  self.resend_refused_ = true;
  return CURL_SEEKFUNC_FAIL;
}

std::size_t BotSession::on_document_read(char* buffer, std::size_t size, std::size_t count,
                                         void* session) {
  auto& self = *static_cast<BotSession*>(session);
  try {
    const std::size_t bytes = self.document_->read_at(self.document_read_, buffer, size * count);
    self.document_read_ += bytes;
    return bytes;
  } catch (const std::exception& failure) {  // nothing may unwind through libcurl
    self.document_failure_ = failure.what();
  } catch (...) {
    self.document_failure_ = "The file could not be read.";
  }
  if (self.document_failure_.empty()) self.document_failure_ = "The file could not be read.";
  return CURL_READFUNC_ABORT;
}

int BotSession::on_document_seek(void* session, curl_off_t offset, int origin) {
  auto& self = *static_cast<BotSession*>(session);
  if (self.document_read_ == 0 && offset == 0 && origin == SEEK_SET) return CURL_SEEKFUNC_OK;
  self.resend_refused_ = true;
  return CURL_SEEKFUNC_FAIL;
}

std::size_t BotSession::on_data(char* data, std::size_t size, std::size_t count, void* session) {
  auto& self = *static_cast<BotSession*>(session);
  const std::size_t bytes = size * count;
  if (self.answer_.size() + bytes > max_answer_bytes) {
    self.answer_too_large_ = true;
    return 0;  // ends the transfer
  }
  try {
    self.answer_.append(data, bytes);
  } catch (...) {  // nothing may unwind through libcurl
    self.answer_too_large_ = true;
    return 0;
  }
  return bytes;
}

}  // namespace varnock::connectors
