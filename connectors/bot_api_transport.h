// Whether a Bot API address may carry a bot token: the token travels in the request path, so
// plain HTTP is allowed only to this computer (a local stand-in or relay).
#pragma once

#include <string>
#include <string_view>

namespace varnock::connectors {

// Throws TelegramError naming the problem (never the URL's path, which holds the token) unless
// `url` is https://, or http:// to a loopback host: "localhost", 127.0.0.0/8 or ::1. The host is
// read by libcurl's own parser, the one the transfer uses, so no spelling can differ between the
// check and the connection.
void require_safe_transport(std::string_view url);

// Whether a host, in lower case as libcurl's parser gives it, is this computer: "localhost",
// 127.0.0.0/8 or "[::1]".
bool is_loopback_host(const std::string& host);

// The scheme and host of a URL, lower case, as libcurl's parser reads them; empty when the URL
// cannot be read.
struct UrlTarget {
  std::string scheme;
  std::string host;
  // "scheme://host[:port]/": all of the URL a proxy look-up may see. The path of a Bot API
  // address holds the bot token, and a proxy script (PAC, WPAD) is whatever the network serves.
  std::string origin;
};
UrlTarget url_target(std::string_view url);

}  // namespace varnock::connectors
