#include <curl/curl.h>

#include "connectors/system_network.h"

namespace varnock::connectors {

// Linux desktops keep their proxy in the environment, which the proxy choice reads already.
std::optional<SystemProxy> system_proxy_for(const std::string&, const std::string&) {
  return std::nullopt;
}

void forget_system_proxy() {}

// OpenSSL checks no revocation unless asked to.
long system_ssl_options() {
  return 0;
}

bool proxy_sign_in_as_system_user() {
  return false;
}

}  // namespace varnock::connectors
