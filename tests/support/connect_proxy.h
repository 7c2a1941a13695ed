// A proxy stand-in on a loopback port that speaks CONNECT and records what it was asked. Every
// tunnel leads to one loopback port, whatever host the client named, so a test can reach an
// https stand-in under a name that is not loopback (and would otherwise go direct) without any
// name resolving.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace varnock::test {

struct ProxyRequest {
  std::string request_line;         // "CONNECT api.telegram.test:443 HTTP/1.1"
  std::string proxy_authorization;  // the header's value, or empty
};

class ConnectProxy {
 public:
  struct Options {
    int target_port = 0;
    // Non-empty: CONNECT is answered 407 (Basic) unless Proxy-Authorization is "Basic " and
    // the Base64 of this text ("user:password").
    std::string basic_credentials;
    // Every CONNECT is answered 407, whatever it carries.
    bool always_ask_sign_in = false;
  };

  explicit ConnectProxy(Options options);
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>"
  std::string address() const;
  std::vector<ProxyRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnock::test
