// Which proxy, if any, one delivery goes through, and where that choice came from. In order:
// the program's setting ("telegram_proxy"), the environment (https_proxy, all_proxy and their
// capitals, with no_proxy), the computer's own settings (on Windows the user's Internet Options),
// and otherwise none. A loopback address is always reached directly.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "connectors/system_network.h"

namespace varnock::connectors {

enum class ProxySource { none, setting, environment, system };

struct ProxyChoice {
  std::string proxy;  // what libcurl is given; empty = direct
  std::string shown;  // the proxy as a failure names it: never with a user or password
  ProxySource source = ProxySource::none;
  std::string origin;  // where it came from, in words ("the environment variable HTTPS_PROXY")
  std::string user;    // sign-in from the address, decoded; never shown
  std::string password;
};

// Reads one environment variable; nullopt when it is not set. A seam for tests.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;

// The computer's own proxy for "scheme://host[:port]/" and the host; empty means
// system_proxy_for. A seam for tests.
using SystemLookup =
    std::function<std::optional<SystemProxy>(const std::string& origin, const std::string& host)>;

// The choice for a delivery to `target_url` (scheme and host read by libcurl's parser). Throws
// TelegramError when `setting` is none of its forms; the text never repeats the setting, which
// may hold a password. The computer's own settings are asked about the scheme and host alone,
// never the path. A user and password in an address are read whole (the last "@" ends them),
// handed over apart from it, and made known to the program's secret filter.
ProxyChoice choose_proxy(std::string_view target_url, std::string_view setting,
                         const EnvReader& env = {}, const SystemLookup& system = {});

// " through the proxy http://host:port (from <origin>)", or empty for a direct connection.
std::string through_proxy_text(const ProxyChoice& choice);

// Whether `host` (lower case) is named by a no_proxy list: "*", or entries separated by commas or
// blanks, each a host or a domain (a leading "." or "*." is ignored, as is a ":port").
bool no_proxy_matches(std::string_view host, std::string_view no_proxy);

// The proxy text without "user:password@" (up to the last "@").
std::string without_credentials(std::string_view proxy);

}  // namespace varnock::connectors
