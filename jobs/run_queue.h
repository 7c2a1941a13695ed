// At most a fixed number of job runs under way at once, each on a worker thread; the rest wait
// in order and start as runs end. A burst (200 jobs due in one minute, a "*" job whose query
// outlasts its minute) thus costs a bounded number of threads and MySQL connections, and no run
// is ever dropped.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace varnock::jobs {

// Enough to keep a slow query or a chat under flood control from holding up the others, few
// enough for the database server and a two-core desktop.
inline constexpr std::size_t MAX_CONCURRENT_RUNS = 16;

class RunQueue {
 public:
  explicit RunQueue(std::size_t limit = MAX_CONCURRENT_RUNS);

  // Runs `work` on a worker thread as soon as fewer than `limit` runs are under way; work that
  // waits runs in the order submitted, on a thread that has finished its own run. Throws
  // std::system_error when no thread can be started and none is running to take the work up
  // later (the work is then dropped, and the caller reports it).
  void submit(std::function<void()> work);

  // Runs under way and runs waiting, at this moment.
  std::size_t running() const;
  std::size_t waiting() const;

 private:
  struct State {
    explicit State(std::size_t max) : limit(max) {}
    mutable std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    std::size_t running = 0;
    std::size_t limit;
  };
  // The worker thread: `first`, then waiting work until none is left. Holds the state, so the
  // queue's owner may go first.
  static void drain(const std::shared_ptr<State>& state, std::function<void()> first) noexcept;

  std::shared_ptr<State> state_;
};

}  // namespace varnock::jobs
