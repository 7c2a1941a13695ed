#include "connectors/bot_api_url.h"

#include "connectors/telegram.h"

namespace varnock::connectors {
namespace {

bool stays_in_path(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == ':';
}

std::string escape_path_segment(std::string_view segment) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : segment) {
    if (stays_in_path(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

void replace_all(std::string& text, std::string_view secret) {
  static constexpr std::string_view mask = "***";
  if (secret.empty()) return;
  for (auto pos = text.find(secret); pos != std::string::npos;
       pos = text.find(secret, pos + mask.size())) {
    text.replace(pos, secret.size(), mask);
  }
}

}  // namespace

std::string send_message_url(std::string_view api_url, std::string_view bot_token) {
  return bot_method_url(api_url, bot_token, "sendMessage");
}

std::string bot_method_url(std::string_view api_url, std::string_view bot_token,
                           std::string_view method) {
  if (api_url.empty()) api_url = DEFAULT_TELEGRAM_API_URL;
  while (api_url.ends_with('/')) api_url.remove_suffix(1);
  return std::string(api_url) + "/bot" + escape_path_segment(bot_token) + "/" + std::string(method);
}

std::string redact_token(std::string_view text, std::string_view bot_token) {
  std::string out(text);
  replace_all(out, bot_token);
  replace_all(out, escape_path_segment(bot_token));
  return out;
}

}  // namespace varnock::connectors
