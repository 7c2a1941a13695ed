#include "tests/support/https_bot_api.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace varnock::test {

struct HttpsBotApi::Impl {
  Impl(const ServerCertificate& certificate)
      : server(certificate.certificate.string().c_str(), certificate.key.string().c_str()) {}
  httplib::SSLServer server;
  std::thread thread;
  int port = -1;
};

HttpsBotApi::HttpsBotApi(const ServerCertificate& certificate)
    : impl_(std::make_unique<Impl>(certificate)) {
  Impl& impl = *impl_;
  if (!impl.server.is_valid()) throw std::runtime_error("HTTPS stand-in: bad certificate or key");
  const int backend = api_.port();
  impl.server.Post(".*", [backend](const httplib::Request& req, httplib::Response& res) {
    httplib::Client client("127.0.0.1", backend);
    const auto answer = client.Post(req.path, req.body, req.get_header_value("Content-Type"));
    if (!answer) {
      res.status = 502;
      return;
    }
    res.status = answer->status;
    res.set_content(answer->body, answer->get_header_value("Content-Type"));
  });
  impl.port = impl.server.bind_to_any_port("127.0.0.1");
  if (impl.port <= 0) throw std::runtime_error("HTTPS stand-in: cannot bind a loopback port");
  impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
  for (int i = 0; i < 5000 && !impl.server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!impl.server.is_running()) {
    impl.server.stop();
    impl.thread.join();
    throw std::runtime_error("HTTPS stand-in: the server did not start");
  }
}

bool HttpsBotApi::available() {
  return true;
}

HttpsBotApi::~HttpsBotApi() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int HttpsBotApi::port() const {
  return impl_->port;
}

std::string HttpsBotApi::url(std::string_view host) const {
  return "https://" + std::string(host) + ":" + std::to_string(impl_->port);
}

}  // namespace varnock::test
