// The Bot API stand-in behind HTTPS: a TLS server on a loopback port, with a certificate from a
// test CA, that hands every request on to a FakeBotApi and its answer back. Linux only: the
// Windows test build has no TLS server library (available() says so).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tests/support/fake_bot_api.h"
#include "tests/support/test_ca.h"

namespace varnock::test {

class HttpsBotApi {
 public:
  // Listening once constructed; throws std::runtime_error when it cannot.
  explicit HttpsBotApi(const ServerCertificate& certificate);
  ~HttpsBotApi();
  HttpsBotApi(const HttpsBotApi&) = delete;
  HttpsBotApi& operator=(const HttpsBotApi&) = delete;

  // Whether this build has the stand-in; where it has not, the constructor throws.
  static bool available();

  FakeBotApi& api() { return api_; }
  int port() const;
  // "https://<host>:<port>".
  std::string url(std::string_view host = "localhost") const;

 private:
  struct Impl;
  FakeBotApi api_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnock::test
