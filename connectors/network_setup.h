// The proxy and TLS options of a bot session, set on its libcurl handle in one place.
#pragma once

#include <curl/curl.h>

#include <string>

#include "connectors/network_route.h"
#include "connectors/proxy_choice.h"

namespace varnock::connectors {

// Chooses the proxy for `url` and sets it, its sign-in and the TLS options on `easy`. Returns
// the choice, so a failure can name the proxy. Throws TelegramError.
ProxyChoice apply_network_route(CURL* easy, const std::string& url, const NetworkRoute& route);

}  // namespace varnock::connectors
