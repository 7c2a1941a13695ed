#include "tests/support/connect_proxy.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "tests/support/loopback_socket.h"
#include "tests/support/tcp_relay.h"
#include "util/ascii_text.h"

namespace varnock::test {
namespace {

constexpr int POLL_MS = 100;
constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = 0;
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? BASE64[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string header_value(const std::string& head, const std::string& name) {
  const std::string wanted = "\r\n" + util::ascii_lower(name) + ":";
  const std::size_t at = util::ascii_lower(head).find(wanted);
  if (at == std::string::npos) return {};
  std::size_t start = at + wanted.size();
  while (start < head.size() && head[start] == ' ') ++start;
  return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

struct ConnectProxy::Impl {
  Options options;
  LoopbackSocket listener;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  mutable std::mutex mutex;
  std::vector<ProxyRequest> received;
  std::vector<std::thread> connections;

  void accept_loop() {
    while (!stopping) {
      LoopbackSocket client = listener.accept(POLL_MS);
      if (!client) continue;
      const std::lock_guard lock(mutex);
      connections.emplace_back([this, client = std::move(client)]() mutable { serve(client); });
    }
  }

  // One request head; empty when the client went away.
  std::string read_head(const LoopbackSocket& client) {
    std::string head;
    char c = 0;
    while (!stopping && head.find("\r\n\r\n") == std::string::npos) {
      if (!client.readable(POLL_MS)) continue;
      if (client.receive(&c, 1) != 1) return {};
      head += c;
    }
    return head;
  }

  bool signed_in(const std::string& authorization) const {
    if (options.always_ask_sign_in) return false;
    if (options.basic_credentials.empty()) return true;
    return authorization == "Basic " + base64(options.basic_credentials);
  }

  void serve(LoopbackSocket& client) {
    for (;;) {
      const std::string head = read_head(client);
      if (head.empty()) return;
      ProxyRequest request{head.substr(0, head.find("\r\n")),
                           header_value(head, "Proxy-Authorization")};
      {
        const std::lock_guard lock(mutex);
        received.push_back(request);
      }
      if (!request.request_line.starts_with("CONNECT ")) {
        client.send_all("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      if (signed_in(request.proxy_authorization)) return tunnel(client);
      // The connection stays open for the answer with credentials, as proxies keep it.
      if (!client.send_all("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: "
                           "Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n"))
        return;
    }
  }

  void tunnel(const LoopbackSocket& client) {
    const LoopbackSocket target = LoopbackSocket::connect(options.target_port);
    if (!target) {
      client.send_all("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    if (!client.send_all("HTTP/1.1 200 Connection established\r\n\r\n")) return;
    pipe_both_ways(client, target, stopping);
  }
};

ConnectProxy::ConnectProxy(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.options = std::move(options);
  impl.listener = LoopbackSocket::listen(impl.port);
  impl.acceptor = std::thread([&impl] { impl.accept_loop(); });
}

ConnectProxy::~ConnectProxy() {
  impl_->stopping = true;
  impl_->acceptor.join();
  for (std::thread& connection : impl_->connections) connection.join();
}

int ConnectProxy::port() const {
  return impl_->port;
}

std::string ConnectProxy::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<ProxyRequest> ConnectProxy::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

}  // namespace varnock::test
