#include "tools/fake-botapi/bot_request.h"

#include <algorithm>
#include <cstdint>

#include "util/utf8.h"

namespace varnock::tools {

namespace {

// Telegram's own limit on the text of one message, in characters.
constexpr std::size_t MESSAGE_TEXT_LIMIT = 4096;
// The largest file a bot may send.
constexpr std::size_t DOCUMENT_LIMIT = 50u * 1024 * 1024;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// application/x-www-form-urlencoded: "+" is a blank, "%XY" one byte.
std::string decode_component(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 &&
               hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

void append_form(Fields& fields, std::string_view body) {
  while (!body.empty()) {
    const auto amp = body.find('&');
    const auto pair = body.substr(0, amp);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      fields.emplace_back(
          decode_component(pair.substr(0, eq)),
          eq == std::string_view::npos ? std::string() : decode_component(pair.substr(eq + 1)));
    }
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
  }
}

void append_json(Fields& fields, std::string_view body) {
  const auto document = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return;
  for (const auto& [name, value] : document.items()) {
    fields.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
  }
}

}  // namespace

Fields call_fields(std::string_view content_type, std::string_view body, const Fields& query) {
  Fields fields = query;
  if (content_type.starts_with("application/x-www-form-urlencoded")) {
    append_form(fields, body);
  } else if (content_type.starts_with("application/json")) {
    append_json(fields, body);
  }
  return fields;
}

std::optional<std::string> field(const Fields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<std::string> bot_method(std::string_view path) {
  static constexpr std::string_view prefix = "/bot";
  if (!path.starts_with(prefix)) return std::nullopt;
  const auto slash = path.find('/', prefix.size());
  if (slash == std::string_view::npos || slash == prefix.size()) return std::nullopt;
  const auto method = path.substr(slash + 1);
  if (method.empty() || method.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(method);
}

std::optional<Refusal> check_send_message(const Fields& fields) {
  const auto chat_id = field(fields, "chat_id");
  if (!chat_id || chat_id->empty()) return Refusal{400, "Bad Request: chat_id is empty"};
  const auto text = field(fields, "text");
  if (!text || text->empty()) return Refusal{400, "Bad Request: message text is empty"};
  if (util::count_code_points(*text) > MESSAGE_TEXT_LIMIT) {
    return Refusal{400, "Bad Request: message is too long"};
  }
  return std::nullopt;
}

std::optional<Refusal> check_send_document(const Fields& fields, bool has_file,
                                           std::size_t file_size) {
  const auto chat_id = field(fields, "chat_id");
  if (!chat_id || chat_id->empty()) return Refusal{400, "Bad Request: chat_id is empty"};
  if (!has_file) return Refusal{400, "Bad Request: there is no document in the request"};
  if (file_size > DOCUMENT_LIMIT) return Refusal{413, "Request Entity Too Large"};
  return std::nullopt;
}

namespace {

constexpr std::size_t PHOTO_LIMIT = 10u * 1024 * 1024;

// A PNG's width and height, from its header chunk; nothing for any other file.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(std::string_view file) {
  static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
  if (file.size() < 24 || !file.starts_with(signature) || file.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  const auto big_endian = [&file](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(file[at + i]);
    return value;
  };
  return std::pair(big_endian(16), big_endian(20));
}

bool is_jpeg(std::string_view file) {
  return file.starts_with("\xFF\xD8\xFF");
}

}  // namespace

std::optional<Refusal> check_send_photo(const Fields& fields, const std::string* photo) {
  const auto chat_id = field(fields, "chat_id");
  if (!chat_id || chat_id->empty()) return Refusal{400, "Bad Request: chat_id is empty"};
  if (photo == nullptr) return Refusal{400, "Bad Request: there is no photo in the request"};
  if (photo->size() > PHOTO_LIMIT) return Refusal{400, "Bad Request: file is too big"};
  if (is_jpeg(*photo)) return std::nullopt;
  const auto size = png_size(*photo);
  if (!size) return Refusal{400, "Bad Request: IMAGE_PROCESS_FAILED"};
  const auto [width, height] = *size;
  if (width == 0 || height == 0 || std::uint64_t{width} + height > 10000 ||
      std::max(width, height) > 20ull * std::min(width, height)) {
    return Refusal{400, "Bad Request: PHOTO_INVALID_DIMENSIONS"};
  }
  return std::nullopt;
}

std::string ok_body(const nlohmann::ordered_json& result) {
  // A client may send bytes that are not UTF-8; answer with U+FFFD in their place.
  return nlohmann::ordered_json{{"ok", true}, {"result", result}}.dump(
      -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string refusal_body(const Refusal& refusal) {
  return nlohmann::ordered_json{
      {"ok", false}, {"error_code", refusal.error_code}, {"description", refusal.description}}
      .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace varnock::tools
