#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/support/connect_proxy.h"

namespace varnock::test {
namespace {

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

class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Waits up to 100 ms for input on `fd`.
bool readable(int fd) {
  pollfd one{fd, POLLIN, 0};
  return ::poll(&one, 1, 100) > 0;
}

std::string header_value(const std::string& head, const std::string& name) {
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (head.size() - at > name.size() &&
        strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0 &&
        head[at + name.size()] == ':') {
      std::size_t start = at + name.size() + 1;
      while (start < head.size() && head[start] == ' ') ++start;
      return head.substr(start, head.find("\r\n", start) - start);
    }
  }
  return {};
}

}  // namespace

struct ConnectProxy::Impl {
  Options options;
  Socket listener;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  mutable std::mutex mutex;
  std::vector<ProxyRequest> received;
  std::vector<std::thread> connections;

  void accept_loop() {
    while (!stopping) {
      if (!readable(listener.fd())) continue;
      const int fd = ::accept(listener.fd(), nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex);
      connections.emplace_back([this, client = Socket(fd)]() mutable { serve(client); });
    }
  }

  // Reads one request head; empty when the client went away.
  std::string read_head(int fd) {
    std::string head;
    char c = 0;
    while (!stopping && head.find("\r\n\r\n") == std::string::npos) {
      if (!readable(fd)) continue;
      if (::recv(fd, &c, 1, 0) != 1) return {};
      head += c;
    }
    return head;
  }

  bool signed_in(const std::string& authorization) const {
    if (options.always_ask_sign_in) return false;
    if (options.basic_credentials.empty()) return true;
    return authorization == "Basic " + base64(options.basic_credentials);
  }

  void serve(Socket& client) {
    for (;;) {
      const std::string head = read_head(client.fd());
      if (head.empty()) return;
      ProxyRequest request{head.substr(0, head.find("\r\n")),
                           header_value(head, "Proxy-Authorization")};
      {
        std::lock_guard lock(mutex);
        received.push_back(request);
      }
      if (!request.request_line.starts_with("CONNECT ")) {
        send_all(client.fd(), "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      if (!signed_in(request.proxy_authorization)) {
        if (!send_all(client.fd(),
                      "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                      "realm=\"test\"\r\nContent-Length: 0\r\n\r\n"))
          return;
        continue;
      }
      tunnel(client);
      return;
    }
  }

  void tunnel(Socket& client) {
    Socket target(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(options.target_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(target.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      send_all(client.fd(), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    if (!send_all(client.fd(), "HTTP/1.1 200 Connection established\r\n\r\n")) return;
    char buffer[16384];
    while (!stopping) {
      pollfd both[2] = {{client.fd(), POLLIN, 0}, {target.fd(), POLLIN, 0}};
      if (::poll(both, 2, 100) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(both[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(both[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        if (!send_all(both[1 - i].fd, std::string(buffer, static_cast<std::size_t>(n)))) return;
      }
    }
  }
};

ConnectProxy::ConnectProxy(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.options = std::move(options);
  impl.listener = Socket(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (impl.listener.fd() < 0 ||
      ::bind(impl.listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(impl.listener.fd(), 16) != 0 ||
      ::getsockname(impl.listener.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("proxy stand-in: cannot listen on a loopback port");
  }
  impl.port = ntohs(address.sin_port);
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
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

}  // namespace varnock::test
