// The scheduler's view of time. Production uses the system's wall clock; tests and benchmarks
// substitute a clock of their own to cross minutes, weekdays and days without waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varnock::jobs {

class Clock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  using duration = std::chrono::system_clock::duration;

  virtual ~Clock() = default;

  virtual time_point now() const = 0;

  // How long the computer has been awake, on a clock that nobody sets and that stops while the
  // computer sleeps: between two readings, the wall clock's advance beyond this one's is time
  // spent asleep. A clock that knows no sleep keeps the two in step.
  virtual duration awake_time() const { return now().time_since_epoch(); }

  // Blocks the scheduler's thread on `cv` (`lock` held on entry and on return) until `deadline`
  // on this clock, a notification of `cv`, or a spurious wake-up. The caller re-reads now() and
  // re-checks afterwards, so returning early is always allowed.
  virtual void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          time_point deadline) = 0;
};

// The wall clock. A wait never lasts longer than MAX_NAP: where the platform measures a timed
// wait on a monotonic clock, a wall-clock jump or a sleeping computer is still noticed within
// that time.
class SystemClock final : public Clock {
 public:
  static constexpr std::chrono::seconds MAX_NAP{60};

  time_point now() const override { return std::chrono::system_clock::now(); }
  // The platform's counter that leaves out suspended time (awake_time_posix.cpp,
  // awake_time_win.cpp).
  duration awake_time() const override;
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  time_point deadline) override;
};

}  // namespace varnock::jobs
