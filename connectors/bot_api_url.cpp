#include "connectors/bot_api_url.h"

#include "connectors/telegram.h"
#include "util/ascii_text.h"
#include "util/percent_encoding.h"

namespace varnock::connectors {
namespace {

// ":" stays: a real token ("123456:ABC-def_ghi") stands unchanged in the path.
std::string escape_path_segment(std::string_view segment) {
  return util::percent_encode(segment, ":");
}

constexpr std::string_view MASK = "***";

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
  util::replace_all(out, bot_token, MASK);
  util::replace_all(out, escape_path_segment(bot_token), MASK);
  return out;
}

}  // namespace varnock::connectors
