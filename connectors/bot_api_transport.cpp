#include "connectors/bot_api_transport.h"

#include <cctype>
#include <string>

#include "connectors/curl_handles.h"
#include "connectors/errors.h"
#include "util/ascii_text.h"

namespace varnock::connectors {
namespace {

constexpr std::string_view LOOPBACK_HOSTS_TEXT =
    "plain http:// is accepted only for this computer (localhost, 127.0.0.1 or ::1)";

std::string url_part(const CurlUrl& url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url.native(), part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
  const CurlText owned(raw);
  return raw;
}

// Four decimal parts 0-255, the first 127 (libcurl has already turned "127.1" and the like into
// this form).
bool is_ipv4_loopback(std::string_view host) {
  int parts = 0;
  int first = -1;
  while (parts < 4) {
    std::size_t digits = 0;
    int value = 0;
    while (digits < host.size() && digits < 3 &&
           std::isdigit(static_cast<unsigned char>(host[digits]))) {
      value = value * 10 + (host[digits] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    if (parts == 0) first = value;
    host.remove_prefix(digits);
    ++parts;
    if (parts < 4) {
      if (!host.starts_with('.')) return false;
      host.remove_prefix(1);
    }
  }
  return host.empty() && first == 127;
}

bool is_loopback(const std::string& host) {
  return host == "localhost" || host == "[::1]" || is_ipv4_loopback(host);
}

}  // namespace

bool is_loopback_host(const std::string& host) {
  return is_loopback(host);
}

UrlTarget url_target(std::string_view url) {
  CurlUrl parsed;
  const std::string text(url);
  if (!parsed || curl_url_set(parsed.native(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return {};
  UrlTarget target{util::ascii_lower(url_part(parsed, CURLUPART_SCHEME)),
                   util::ascii_lower(url_part(parsed, CURLUPART_HOST)),
                   {}};
  // The port only when the URL names one, as a browser hands it to a proxy script.
  const std::string port = url_part(parsed, CURLUPART_PORT);
  target.origin = target.scheme + "://" + target.host + (port.empty() ? "" : ":" + port) + "/";
  return target;
}

void require_safe_transport(std::string_view url) {
  CurlUrl parsed;
  if (!parsed)
    throw TelegramError("The HTTPS client could not be set up for the Telegram Bot API.");
  const std::string text(url);
  if (curl_url_set(parsed.native(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    throw TelegramError(
        "The Telegram Bot API address (\"telegram_api_url\") is not a valid URL; it must start "
        "with https://.");
  }
  const std::string scheme = util::ascii_lower(url_part(parsed, CURLUPART_SCHEME));
  if (scheme == "https") return;
  const std::string host = util::ascii_lower(url_part(parsed, CURLUPART_HOST));
  if (scheme == "http") {
    if (is_loopback(host)) return;
    throw TelegramError(
        "The Telegram Bot API address (\"telegram_api_url\") uses plain http:// to " + host +
        ", which would send the bot token unencrypted: use https:// (" +
        std::string(LOOPBACK_HOSTS_TEXT) + ").");
  }
  throw TelegramError(
      "The Telegram Bot API address (\"telegram_api_url\") must start with "
      "https:// (" +
      std::string(LOOPBACK_HOSTS_TEXT) + ").");
}

}  // namespace varnock::connectors
