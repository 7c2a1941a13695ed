#include <winsock2.h>

#include <stdexcept>

#include "tests/support/loopback_socket.h"

namespace varnock::test {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

SOCKET socket_of(std::intptr_t id) {
  return static_cast<SOCKET>(id);
}

std::intptr_t new_socket() {
  // Started once for the test process, which ends without cleaning it up.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return -1;
  const SOCKET made = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return made == INVALID_SOCKET ? -1 : static_cast<std::intptr_t>(made);
}

}  // namespace

LoopbackSocket::~LoopbackSocket() {
  if (id_ != NONE) ::closesocket(socket_of(id_));
}

LoopbackSocket LoopbackSocket::listen(int& port) {
  LoopbackSocket socket(new_socket());
  sockaddr_in address = loopback(0);
  int length = sizeof address;
  if (!socket ||
      ::bind(socket_of(socket.id_), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(socket_of(socket.id_), 16) != 0 ||
      ::getsockname(socket_of(socket.id_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on a loopback port");
  }
  port = ntohs(address.sin_port);
  return socket;
}

LoopbackSocket LoopbackSocket::connect(int port) {
  LoopbackSocket socket(new_socket());
  const sockaddr_in address = loopback(port);
  if (!socket || ::connect(socket_of(socket.id_), reinterpret_cast<const sockaddr*>(&address),
                           sizeof address) != 0)
    return {};
  return socket;
}

LoopbackSocket LoopbackSocket::accept(int wait_ms) const {
  if (!readable(wait_ms)) return {};
  const SOCKET accepted = ::accept(socket_of(id_), nullptr, nullptr);
  return accepted == INVALID_SOCKET ? LoopbackSocket()
                                    : LoopbackSocket(static_cast<std::intptr_t>(accepted));
}

bool LoopbackSocket::readable(int wait_ms) const {
  WSAPOLLFD one{socket_of(id_), POLLRDNORM, 0};
  return WSAPoll(&one, 1, wait_ms) > 0;
}

int LoopbackSocket::either_readable(const LoopbackSocket& a, const LoopbackSocket& b, int wait_ms) {
  WSAPOLLFD both[2] = {{socket_of(a.id_), POLLRDNORM, 0}, {socket_of(b.id_), POLLRDNORM, 0}};
  if (WSAPoll(both, 2, wait_ms) <= 0) return -1;
  return both[0].revents != 0 ? 0 : 1;
}

long LoopbackSocket::receive(char* buffer, std::size_t size) const {
  return ::recv(socket_of(id_), buffer, static_cast<int>(size), 0);
}

bool LoopbackSocket::send_all(const std::string& bytes) const {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const int n =
        ::send(socket_of(id_), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace varnock::test
