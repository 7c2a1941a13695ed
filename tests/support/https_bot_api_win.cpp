#include <stdexcept>

#include "tests/support/https_bot_api.h"

namespace varnock::test {

struct HttpsBotApi::Impl {};

HttpsBotApi::HttpsBotApi(const ServerCertificate&) {
  throw std::runtime_error("the Windows test build has no TLS server for the https stand-in");
}

HttpsBotApi::~HttpsBotApi() = default;

bool HttpsBotApi::available() {
  return false;
}

int HttpsBotApi::port() const {
  return 0;
}

std::string HttpsBotApi::url(std::string_view) const {
  return {};
}

}  // namespace varnock::test
