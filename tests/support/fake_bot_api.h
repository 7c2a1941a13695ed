// An in-process stand-in for the Telegram Bot API: an HTTP server on a random loopback port that
// records every request it receives, in order, and answers each one as the test scripted it.
//
//   varnock::test::FakeBotApi api;                     // listening once constructed
//   api.script({Reply::ok(), Reply::refuse("Bad Request: chat not found")});
//   send_telegram(token, chat_id, text, api.url());    // answers: ok, then the refusal, then ok
//   auto received = api.requests();                    // path, chat_id, text, ... of each request
//
// sendDocument and sendPhoto (multipart forms) are taken too: the file arrives in `document`.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnock::test {

// One request as the fake received it. Form fields are decoded.
struct ReceivedRequest {
  std::string method;
  std::string path;  // "/bot<token>/sendMessage" or ".../sendDocument"; holds the token as sent
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> form;  // every form field, in order
  std::string chat_id;
  std::string text;
  // sendDocument: the file part "document" (its file name, type and bytes) and "caption".
  bool is_document = false;
  // sendPhoto: the file part "photo", kept in the same members as a document's.
  bool is_photo = false;
  std::string document_name;
  std::string document_type;
  std::string document;
  std::string caption;
  int remote_port = -1;    // the client's port: equal ports mean one reused connection
  bool delivered = false;  // answered as sent (ok or slow): the message is in the chat
  std::chrono::steady_clock::time_point received_at{};
};

// How the fake answers one request.
struct Reply {
  enum class Kind {
    ok,        // {"ok":true,"result":{...}}
    refuse,    // HTTP error_code, {"ok":false,"error_code":...,"description":...}
    too_many,  // HTTP 429 with parameters.retry_after
    slow,      // waits `delay`, then answers ok
    drop,      // sends headers, then closes the connection mid-answer
    vanish,    // reads the request whole, then closes the connection without a byte of answer
    raw,       // HTTP `status` with `body` as it stands (a relay's HTML page, say)
  };
  Kind kind = Kind::ok;
  int status = 200;
  std::string description;
  long long retry_after = 0;
  std::chrono::milliseconds delay{0};
  std::string body;

  static Reply ok() { return {}; }
  static Reply refuse(std::string description, int error_code = 400) {
    return {Kind::refuse, error_code, std::move(description), 0, {}, {}};
  }
  static Reply too_many(long long retry_after) {
    return {Kind::too_many, 429, "Too Many Requests: retry after " + std::to_string(retry_after),
            retry_after,    {},  {}};
  }
  static Reply slow(std::chrono::milliseconds delay) { return {Kind::slow, 200, {}, 0, delay, {}}; }
  static Reply drop() { return {Kind::drop, 200, {}, 0, {}, {}}; }
  static Reply vanish() { return {Kind::vanish, 200, {}, 0, {}, {}}; }
  static Reply raw(int status, std::string body) {
    return {Kind::raw, status, {}, 0, {}, std::move(body)};
  }
};

class FakeBotApi {
 public:
  // Starts listening on 127.0.0.1 at a free port; throws std::runtime_error when it cannot.
  FakeBotApi();
  // Stops the server; a slow reply still waiting is cut short.
  ~FakeBotApi();
  FakeBotApi(const FakeBotApi&) = delete;
  FakeBotApi& operator=(const FakeBotApi&) = delete;

  // The base URL to hand to the client, "http://127.0.0.1:<port>" (no trailing slash).
  std::string url() const;
  int port() const;

  // Answers for the next requests, in order (appended to what is still scripted). Once the script
  // is used up, every request gets the default reply.
  void script(std::vector<Reply> replies);
  void set_default_reply(Reply reply);
  // Telegram's flood control for one chat: at most `messages` accepted per `window`, counted
  // from the first of them; beyond that a message to `chat_id` is answered 429 with retry_after
  // the whole seconds until the window ends (at least 1). Other chats are not affected.
  void throttle(std::string chat_id, std::size_t messages, std::chrono::seconds window);

  // Every request received so far, in order of arrival.
  std::vector<ReceivedRequest> requests() const;
  std::size_t request_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnock::test
