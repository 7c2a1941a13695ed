// A plain TCP relay on a loopback port to another loopback port: a test puts it between the
// program and the database server and "stops the server" by closing every connection that comes,
// as a server that is restarting does.
#pragma once

#include <atomic>
#include <memory>

#include "tests/support/loopback_socket.h"

namespace varnock::test {

// Copies bytes both ways until either end closes or `stopping` is set.
void pipe_both_ways(const LoopbackSocket& a, const LoopbackSocket& b,
                    const std::atomic<bool>& stopping);

class TcpRelay {
 public:
  explicit TcpRelay(int target_port);
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  int port() const;
  // While down, a connection is closed as soon as it is taken; relayed ones already open end too.
  void set_down(bool down);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnock::test
