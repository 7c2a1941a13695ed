#include <winsock2.h>

#include "tests/support/shut_connection.h"

namespace varnock::test {

// Windows lists no sockets of a process; socket handles are small multiples of four, so every
// candidate is asked for its addresses (anything that is not a socket refuses).
void shut_connection(int server_port, int client_port) {
  for (UINT_PTR handle = 4; handle < 0x40000; handle += 4) {
    const auto socket = static_cast<SOCKET>(handle);
    sockaddr_in local{};
    sockaddr_in peer{};
    int local_size = sizeof local;
    int peer_size = sizeof peer;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 ||
        getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 ||
        local.sin_family != AF_INET || peer.sin_family != AF_INET) {
      continue;
    }
    if (ntohs(local.sin_port) == server_port && ntohs(peer.sin_port) == client_port) {
      ::shutdown(socket, SD_BOTH);
      return;
    }
  }
}

}  // namespace varnock::test
