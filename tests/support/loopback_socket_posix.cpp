#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/loopback_socket.h"

namespace varnock::test {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int fd_of(std::intptr_t id) {
  return static_cast<int>(id);
}

}  // namespace

LoopbackSocket::~LoopbackSocket() {
  if (id_ != NONE) ::close(fd_of(id_));
}

LoopbackSocket LoopbackSocket::listen(int& port) {
  LoopbackSocket socket(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (!socket || ::bind(fd_of(socket.id_), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(fd_of(socket.id_), 16) != 0 ||
      ::getsockname(fd_of(socket.id_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on a loopback port");
  }
  port = ntohs(address.sin_port);
  return socket;
}

LoopbackSocket LoopbackSocket::connect(int port) {
  LoopbackSocket socket(::socket(AF_INET, SOCK_STREAM, 0));
  const sockaddr_in address = loopback(port);
  if (!socket || ::connect(fd_of(socket.id_), reinterpret_cast<const sockaddr*>(&address),
                           sizeof address) != 0)
    return {};
  return socket;
}

LoopbackSocket LoopbackSocket::accept(int wait_ms) const {
  if (!readable(wait_ms)) return {};
  return LoopbackSocket(::accept(fd_of(id_), nullptr, nullptr));
}

bool LoopbackSocket::readable(int wait_ms) const {
  pollfd one{fd_of(id_), POLLIN, 0};
  return ::poll(&one, 1, wait_ms) > 0;
}

int LoopbackSocket::either_readable(const LoopbackSocket& a, const LoopbackSocket& b, int wait_ms) {
  pollfd both[2] = {{fd_of(a.id_), POLLIN, 0}, {fd_of(b.id_), POLLIN, 0}};
  if (::poll(both, 2, wait_ms) <= 0) return -1;
  return both[0].revents != 0 ? 0 : 1;
}

long LoopbackSocket::receive(char* buffer, std::size_t size) const {
  return static_cast<long>(::recv(fd_of(id_), buffer, size, 0));
}

bool LoopbackSocket::send_all(const std::string& bytes) const {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd_of(id_), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace varnock::test
