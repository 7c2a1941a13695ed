// What the stand-in received: every accepted message and file, in order of arrival, shown on the
// terminal as it arrives and appended to a file of JSON lines when one was asked for.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace varnock::tools {

struct ReceivedMessage {
  int number = 0;    // 1, 2, ... in order of arrival
  std::string time;  // local time of arrival, "%Y-%m-%d %H:%M:%S"
  std::string chat_id;
  std::string text;  // a message's text, or a file's caption
  // A file (sendDocument, or sendPhoto): its name and bytes.
  bool is_file = false;
  std::string file_name;
  std::string file;
  bool is_photo = false;  // shown as a picture on the page
};

class MessageBoard {
 public:
  // `log_file` empty: no file. Throws std::runtime_error when the file cannot be opened.
  MessageBoard(std::FILE* terminal, const std::filesystem::path& log_file);

  // Records one message, prints it and appends it to the file, all under one lock, so the
  // terminal and the file keep the order of the numbers. Returns the record.
  ReceivedMessage add(std::string chat_id, std::string text);
  // The same for a file with its caption.
  ReceivedMessage add_file(std::string chat_id, std::string caption, std::string file_name,
                           std::string file, bool is_photo = false);

  std::vector<ReceivedMessage> messages() const;
  // Message number `number`, when there is one.
  std::optional<ReceivedMessage> message(int number) const;

 private:
  std::FILE* terminal_;
  std::ofstream log_;
  mutable std::mutex mutex_;
  std::vector<ReceivedMessage> messages_;
};

}  // namespace varnock::tools
