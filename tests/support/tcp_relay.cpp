#include "tests/support/tcp_relay.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnock::test {
namespace {

constexpr int POLL_MS = 100;

}  // namespace

void pipe_both_ways(const LoopbackSocket& a, const LoopbackSocket& b,
                    const std::atomic<bool>& stopping) {
  const LoopbackSocket* ends[2] = {&a, &b};
  char buffer[16384];
  while (!stopping) {
    const int ready = LoopbackSocket::either_readable(a, b, POLL_MS);
    if (ready < 0) continue;
    const long n = ends[ready]->receive(buffer, sizeof buffer);
    if (n <= 0) return;
    if (!ends[1 - ready]->send_all(std::string(buffer, static_cast<std::size_t>(n)))) return;
  }
}

struct TcpRelay::Impl {
  int target_port = 0;
  LoopbackSocket listener;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<bool> down{false};
  // Raised when the relay goes down, so connections already relayed end as well.
  std::atomic<bool> cut{false};
  std::thread acceptor;
  std::mutex mutex;
  std::vector<std::thread> connections;

  void accept_loop() {
    while (!stopping) {
      LoopbackSocket client = listener.accept(POLL_MS);
      if (!client || down) continue;  // taken and closed at once: the server is away
      const std::lock_guard lock(mutex);
      connections.emplace_back([this, client = std::move(client)] {
        const LoopbackSocket target = LoopbackSocket::connect(target_port);
        if (target) pipe_both_ways(client, target, cut);
      });
    }
  }
};

TcpRelay::TcpRelay(int target_port) : impl_(std::make_unique<Impl>()) {
  impl_->target_port = target_port;
  impl_->listener = LoopbackSocket::listen(impl_->port);
  impl_->acceptor = std::thread([impl = impl_.get()] { impl->accept_loop(); });
}

TcpRelay::~TcpRelay() {
  impl_->stopping = true;
  impl_->cut = true;
  impl_->acceptor.join();
  for (std::thread& connection : impl_->connections) connection.join();
}

int TcpRelay::port() const {
  return impl_->port;
}

void TcpRelay::set_down(bool down) {
  impl_->down = down;
  impl_->cut = down;
}

}  // namespace varnock::test
