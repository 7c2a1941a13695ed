#include "connectors/network_setup.h"

#include "connectors/curl_handles.h"
#include "connectors/system_network.h"

namespace varnock::connectors {
ProxyChoice apply_network_route(CURL* easy, const std::string& url, const NetworkRoute& route) {
  ProxyChoice choice = choose_proxy(url, route.proxy_setting, route.env, route.system);
  // Set whatever was chosen, even "none": libcurl would otherwise read the environment itself,
  // past the order above and past the loopback rule.
  set_option(easy, CURLOPT_PROXY, choice.proxy.c_str());
  set_option(easy, CURLOPT_NOPROXY, "");
  if (!choice.proxy.empty()) {
    // The proxy sees only "CONNECT host:443"; the request, token included, stays inside TLS.
    set_option(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (!choice.user.empty()) {
      set_option(easy, CURLOPT_PROXYUSERNAME, choice.user.c_str());
      set_option(easy, CURLOPT_PROXYPASSWORD, choice.password.c_str());
      set_option(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    } else if (proxy_sign_in_as_system_user()) {
      // ":" asks SSPI to sign in as the Windows user (Negotiate, NTLM) when the proxy asks.
      set_option(easy, CURLOPT_PROXYUSERPWD, ":");
      set_option(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
  }
  set_option(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  set_option(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  set_option(easy, CURLOPT_SSL_OPTIONS, system_ssl_options());
  if (!route.ca_file.empty()) set_option(easy, CURLOPT_CAINFO, route.ca_file.c_str());
  return choice;
}

}  // namespace varnock::connectors
