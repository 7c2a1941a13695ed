#include "tests/support/fake_bot_api.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/shut_connection.h"
#include "tools/fake-botapi/bot_request.h"

namespace varnock::test {
namespace {

bool is_bot_path(const std::string& path, std::string_view suffix) {
  static constexpr std::string_view prefix = "/bot";
  return path.size() > prefix.size() + suffix.size() && path.starts_with(prefix) &&
         path.ends_with(suffix);
}

bool is_send_path(const std::string& path) {
  return is_bot_path(path, "/sendMessage") || is_bot_path(path, "/sendDocument") ||
         is_bot_path(path, "/sendPhoto");
}

// The parts of a multipart form, in order; the part "document" or "photo" is the file.
void read_multipart(const httplib::ContentReader& reader, ReceivedRequest& record) {
  std::vector<httplib::MultipartFormData> parts;
  reader(
      [&](const httplib::MultipartFormData& part) {
        parts.push_back(part);
        return true;
      },
      [&](const char* data, std::size_t length) {
        parts.back().content.append(data, length);
        return true;
      });
  for (auto& part : parts) {
    if (part.name == "document" || part.name == "photo") {
      record.document_name = part.filename;
      record.document_type = part.content_type;
      record.document = std::move(part.content);
    } else {
      record.form.emplace_back(part.name, part.content);
    }
  }
}

void answer_json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

bool is_accepted(Reply::Kind kind) {
  return kind == Reply::Kind::ok || kind == Reply::Kind::slow;
}

// A fixed window from the first message of it, as Telegram's flood control behaves to a sender.
struct ChatThrottle {
  std::size_t messages = 0;
  std::chrono::seconds window{0};
  std::chrono::steady_clock::time_point window_start{};
  std::size_t accepted = 0;

  // Whether one more message fits; otherwise the whole seconds until it would.
  std::optional<long long> refusal(std::chrono::steady_clock::time_point now) {
    if (accepted == 0 || now >= window_start + window) {
      window_start = now;
      accepted = 0;
    }
    if (accepted < messages) {
      ++accepted;
      return std::nullopt;
    }
    const auto left = std::chrono::ceil<std::chrono::seconds>(window_start + window - now);
    return std::max<long long>(left.count(), 1);
  }
};

}  // namespace

struct FakeBotApi::Impl {
  httplib::Server server;
  std::thread thread;
  int port = -1;

  mutable std::mutex mutex;
  std::condition_variable stopping_cv;
  bool stopping = false;
  std::vector<ReceivedRequest> received;
  std::deque<Reply> scripted;
  Reply default_reply;
  std::map<std::string, ChatThrottle> throttles;
  int next_message_id = 1;

  void handle(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader* reader) {
    ReceivedRequest record;
    record.method = req.method;
    record.path = req.path;
    record.content_type = req.get_header_value("Content-Type");
    record.remote_port = req.remote_port;
    record.is_document = is_bot_path(req.path, "/sendDocument");
    record.is_photo = is_bot_path(req.path, "/sendPhoto");
    if (reader && req.is_multipart_form_data()) {
      read_multipart(*reader, record);
    } else if (reader) {
      std::string body;
      (*reader)([&](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
      });
      if (record.content_type.starts_with("application/x-www-form-urlencoded")) {
        record.form = tools::call_fields("application/x-www-form-urlencoded", body, {});
      }
    }
    for (const auto& [name, value] : record.form) {
      if (name == "chat_id" && record.chat_id.empty()) record.chat_id = value;
      if (name == "text" && record.text.empty()) record.text = value;
      if (name == "caption" && record.caption.empty()) record.caption = value;
    }

    Reply reply;
    int message_id = 0;
    {
      std::lock_guard lock(mutex);
      if (req.method != "POST" || !is_send_path(req.path)) {
        received.push_back(record);
        answer_json(res, 404, {{"ok", false}, {"error_code", 404}, {"description", "Not Found"}});
        return;
      }
      if (scripted.empty()) {
        reply = default_reply;
      } else {
        reply = std::move(scripted.front());
        scripted.pop_front();
      }
      // A picture the real server would refuse is refused whatever the script says.
      if (record.is_photo && is_accepted(reply.kind)) {
        const bool has_photo = !record.document_type.empty() || !record.document.empty();
        if (const auto refusal =
                tools::check_send_photo(record.form, has_photo ? &record.document : nullptr)) {
          reply = Reply::refuse(refusal->description, refusal->error_code);
        }
      }
      const auto throttle = throttles.find(record.chat_id);
      if (is_accepted(reply.kind) && throttle != throttles.end()) {
        if (const auto wait = throttle->second.refusal(std::chrono::steady_clock::now()))
          reply = Reply::too_many(*wait);
      }
      record.delivered = is_accepted(reply.kind);
      record.received_at = std::chrono::steady_clock::now();
      received.push_back(record);
      message_id = next_message_id++;
    }
    answer(reply, message_id, record, res);
  }

  void answer(const Reply& reply, int message_id, const ReceivedRequest& record,
              httplib::Response& res) {
    switch (reply.kind) {
      case Reply::Kind::slow: {
        std::unique_lock lock(mutex);
        stopping_cv.wait_for(lock, reply.delay, [&] { return stopping; });
      }
        [[fallthrough]];
      case Reply::Kind::ok:
        answer_json(res, 200,
                    {{"ok", true},
                     {"result",
                      {{"message_id", message_id},
                       {"chat", {{"id", record.chat_id}}},
                       {"text", record.text}}}});
        return;
      case Reply::Kind::refuse:
        answer_json(
            res, reply.status,
            {{"ok", false}, {"error_code", reply.status}, {"description", reply.description}});
        return;
      case Reply::Kind::too_many:
        answer_json(res, 429,
                    {{"ok", false},
                     {"error_code", 429},
                     {"description", reply.description},
                     {"parameters", {{"retry_after", reply.retry_after}}}});
        return;
      case Reply::Kind::drop:
        // Promise a body, then fail to write it: the server closes the connection mid-answer.
        res.set_content_provider(
            64, "application/json",
            [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
      case Reply::Kind::vanish:
        // The request has been read whole; the client gets not one byte of an answer.
        shut_connection(port, record.remote_port);
        return;
      case Reply::Kind::raw:
        res.status = reply.status;
        res.set_content(reply.body, "text/html");
        return;
    }
  }
};

FakeBotApi::FakeBotApi() : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.server.set_keep_alive_max_count(1000);
  // Headers and body are written apart: without this, Nagle and the client's delayed ACK hold
  // every answer on a reused connection for 40 ms.
  impl.server.set_tcp_nodelay(true);
  // httplib serves a kept-alive connection on one pool thread until it closes: with its default
  // eight threads, eight senders waiting out a 429 would hold every other sender off for the
  // keep-alive time. httplib takes ownership of the pool.
  impl.server.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(64).release(); };
  impl.server.Post(
      ".*", [&impl](const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader) { impl.handle(req, res, &reader); });
  impl.server.Get(".*", [&impl](const httplib::Request& req, httplib::Response& res) {
    impl.handle(req, res, nullptr);
  });
  impl.port = impl.server.bind_to_any_port("127.0.0.1");
  if (impl.port <= 0) throw std::runtime_error("fake Bot API: cannot bind a loopback port");
  impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
  for (int i = 0; i < 5000 && !impl.server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!impl.server.is_running()) {
    impl.server.stop();
    impl.thread.join();
    throw std::runtime_error("fake Bot API: the server did not start");
  }
}

FakeBotApi::~FakeBotApi() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopping_cv.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakeBotApi::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

int FakeBotApi::port() const {
  return impl_->port;
}

void FakeBotApi::script(std::vector<Reply> replies) {
  std::lock_guard lock(impl_->mutex);
  for (auto& reply : replies) impl_->scripted.push_back(std::move(reply));
}

void FakeBotApi::set_default_reply(Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->default_reply = std::move(reply);
}

void FakeBotApi::throttle(std::string chat_id, std::size_t messages, std::chrono::seconds window) {
  std::lock_guard lock(impl_->mutex);
  impl_->throttles[std::move(chat_id)] = ChatThrottle{messages, window, {}, 0};
}

std::vector<ReceivedRequest> FakeBotApi::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::size_t FakeBotApi::request_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received.size();
}

}  // namespace varnock::test
