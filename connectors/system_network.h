// What the computer itself says about reaching the internet: the user's own proxy settings and
// how its TLS library should check certificates. Windows and other systems differ only here.
#pragma once

#include <optional>
#include <string>

namespace varnock::connectors {

struct SystemProxy {
  std::string proxy;   // "host:port" or a URL; empty = direct
  std::string origin;  // where it came from, in words
};

// The proxy the user's own settings give for `origin`, "scheme://host[:port]/" and never a path
// (host `host`, lower case): on Windows the Internet Options, read through WinHTTP (a static
// proxy with its bypass list, or a PAC script or automatic detection, resolved within a few
// seconds and kept for a minute per origin). nullopt when the settings name no proxy or none can
// be read; other systems have none.
std::optional<SystemProxy> system_proxy_for(const std::string& origin, const std::string& host);

// Drops the kept answer, so the next delivery reads the settings afresh (tests change them).
void forget_system_proxy();

// CURLOPT_SSL_OPTIONS for every Bot API connection. On Windows (schannel) a revocation server
// that cannot be reached does not fail the connection; a revoked certificate still does.
long system_ssl_options();

// Whether a proxy that asks for a sign-in may be answered as the signed-in user (Negotiate or
// NTLM through Windows' SSPI) when the setting gives no user.
bool proxy_sign_in_as_system_user();

}  // namespace varnock::connectors
