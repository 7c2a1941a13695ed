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

ReceivedMessage MessageBoard::add_file(std::string chat_id, std::string caption,
                                       std::string file_name, std::string file, bool is_photo) {
  std::lock_guard lock(mutex_);
  ReceivedMessage message{static_cast<int>(messages_.size()) + 1,
                          local_time_now(),
                          std::move(chat_id),
                          std::move(caption),
                          true,
                          std::move(file_name),
                          std::move(file),
                          is_photo};
  if (terminal_) {
    std::fprintf(terminal_, "\n━━ #%d · chat %s · %s · %s %s (%zu ไบต์)\n%s\n", message.number,
                 message.chat_id.c_str(), message.time.c_str(), is_photo ? "รูปภาพ" : "ไฟล์",
                 message.file_name.c_str(), message.file.size(), message.text.c_str());
    std::fflush(terminal_);
  }
  if (log_.is_open()) {
    log_ << nlohmann::ordered_json{{"n", message.number},
                                   {"time", message.time},
                                   {"chat_id", message.chat_id},
                                   {"caption", message.text},
                                   {"file_name", message.file_name},
                                   {"file_size", message.file.size()},
                                   {"photo", message.is_photo}}
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
         << '\n'
         << std::flush;
  }
  messages_.push_back(message);
  return message;
}

std::optional<ReceivedMessage> MessageBoard::message(int number) const {
  std::lock_guard lock(mutex_);
  if (number < 1 || static_cast<std::size_t>(number) > messages_.size()) return std::nullopt;
  return messages_[static_cast<std::size_t>(number) - 1];
}

ReceivedMessage MessageBoard::add(std::string chat_id, std::string text) {
  std::lock_guard lock(mutex_);
  ReceivedMessage message;
  message.number = static_cast<int>(messages_.size()) + 1;
  message.time = local_time_now();
  message.chat_id = std::move(chat_id);
  message.text = std::move(text);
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
