#include "tools/fake-botapi/message_board.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "util/utf8.h"

namespace varnock::tools {

namespace {

std::string local_time_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace

MessageBoard::MessageBoard(std::FILE* terminal, const std::filesystem::path& log_file)
    : terminal_(terminal) {
  if (log_file.empty()) return;
  log_.open(log_file, std::ios::app | std::ios::binary);
  if (!log_) throw std::runtime_error("cannot open " + log_file.string() + " for appending");
}

ReceivedMessage MessageBoard::add(std::string chat_id, std::string text) {
  std::lock_guard lock(mutex_);
  ReceivedMessage message{static_cast<int>(messages_.size()) + 1, local_time_now(),
                          std::move(chat_id), std::move(text)};
  if (terminal_) {
    std::fprintf(terminal_, "\n━━ #%d · chat %s · %s · %zu ตัวอักษร\n%s\n", message.number,
                 message.chat_id.c_str(), message.time.c_str(),
                 util::count_code_points(message.text), message.text.c_str());
    std::fflush(terminal_);
  }
  if (log_.is_open()) {
    log_ << nlohmann::ordered_json{{"n", message.number},
                                   {"time", message.time},
                                   {"chat_id", message.chat_id},
                                   {"text", message.text}}
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
         << '\n'
         << std::flush;
  }
  messages_.push_back(message);
  return message;
}

std::vector<ReceivedMessage> MessageBoard::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace varnock::tools
