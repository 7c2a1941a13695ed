// Blocking TCP sockets on 127.0.0.1 for the test stand-ins, over the platform's socket API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace varnock::test {

class LoopbackSocket {
 public:
  LoopbackSocket() noexcept = default;
  LoopbackSocket(LoopbackSocket&& other) noexcept : id_(std::exchange(other.id_, NONE)) {}
  LoopbackSocket& operator=(LoopbackSocket&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  ~LoopbackSocket();

  // Listening on a free port of 127.0.0.1, which `port` receives; throws std::runtime_error.
  static LoopbackSocket listen(int& port);
  // Connected to 127.0.0.1:port; not open (operator bool false) when nothing listens there.
  static LoopbackSocket connect(int port);

  explicit operator bool() const noexcept { return id_ != NONE; }
  // The next connection, waited for at most `wait_ms`; not open when none came.
  LoopbackSocket accept(int wait_ms) const;
  // Whether input (or the peer's close) is waiting, within `wait_ms`.
  bool readable(int wait_ms) const;
  // Which of the two has input waiting, within `wait_ms`: 0, 1, or -1 for neither.
  static int either_readable(const LoopbackSocket& a, const LoopbackSocket& b, int wait_ms);
  // Bytes received (0 when the peer closed, negative on failure).
  long receive(char* buffer, std::size_t size) const;
  bool send_all(const std::string& bytes) const;

 private:
  static constexpr std::intptr_t NONE = -1;
  explicit LoopbackSocket(std::intptr_t id) noexcept : id_(id) {}
  std::intptr_t id_ = NONE;
};

}  // namespace varnock::test
