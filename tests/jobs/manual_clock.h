// A clock that moves only when the test moves it. advance_to() returns once the scheduler has
// looked at the new time, fired what was due and gone back to sleep, so a test can check its
// observations right after it. One scheduler per clock. Its awake time moves with every step
// forward except the sleeps, which move the wall clock alone, as a suspended computer sees it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "jobs/scheduler_clock.h"

namespace varnock::test {

class ManualClock final : public jobs::Clock {
 public:
  explicit ManualClock(time_point start) : now_(start) {}

  time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  duration awake_time() const override {
    std::lock_guard lock(mutex_);
    return awake_;
  }

  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  time_point deadline) override {
    {
      std::lock_guard guard(mutex_);
      if (deadline <= now_) return;
      waiter_mutex_ = lock.mutex();
      waiter_cv_ = &cv;
      deadline_ = deadline;
      ++sleeps_;
    }
    asleep_.notify_all();
    cv.wait(lock);
    std::lock_guard guard(mutex_);
    waiter_cv_ = nullptr;
  }

  // Sets the time (forwards or back) and waits until the scheduler sleeps again at that time.
  void advance_to(time_point t) {
    std::unique_lock lock(mutex_);
    if (t > now_) awake_ += t - now_;
    now_ = t;
    wake_and_wait(lock);
  }

  void advance_by(duration d) { advance_to(now() + d); }

  // The computer slept for `d` and the scheduler's nap ends as it wakes: the wall clock moves on,
  // the awake time does not. Waits until the scheduler sleeps again.
  void sleep_for(duration d) {
    std::unique_lock lock(mutex_);
    now_ += d;
    wake_and_wait(lock);
  }

  // The computer slept for `d` and nothing has woken the scheduler yet: its nap goes on in awake
  // time (a resume notice is what wakes it then).
  void sleep_quietly(duration d) {
    std::lock_guard lock(mutex_);
    now_ += d;
  }

  // Sets the time without waking the scheduler: the moment between a fire time and the thread's
  // waking up.
  void set_quietly(time_point t) {
    std::lock_guard lock(mutex_);
    if (t > now_) awake_ += t - now_;
    now_ = t;
  }

  // How many times the scheduler has gone to sleep: it looked at the clock once more each time.
  std::uint64_t sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

  // Waits until the scheduler sleeps again after something else woke it (at most `limit`).
  bool wait_for_sleep_after(std::uint64_t seen, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return asleep_.wait_for(lock, limit, [&] { return sleeps_ > seen; });
  }

  // Steps from fire time to fire time up to `end`, so no fire is ever late.
  void run_until(time_point end) {
    settle();  // the deadline seen must follow the latest change of entries
    for (;;) {
      time_point next;
      {
        std::lock_guard lock(mutex_);
        next = deadline_;
      }
      if (next > end) break;
      advance_to(next);
    }
    advance_to(end);
  }

  // Waits until the scheduler sleeps (after start or after entries changed).
  void settle() { advance_to(now()); }

 private:
  void wake_and_wait(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t seen = sleeps_;
    std::mutex* waiter_mutex = waiter_cv_ ? waiter_mutex_ : nullptr;
    std::condition_variable* waiter_cv = waiter_cv_;
    lock.unlock();
    if (waiter_cv) {
      // Taking the scheduler's lock first means it is inside its wait, so the wake-up is not lost.
      { std::lock_guard scheduler_lock(*waiter_mutex); }
      waiter_cv->notify_all();
    }
    lock.lock();
    asleep_.wait(lock, [&] { return sleeps_ > seen; });
  }

  mutable std::mutex mutex_;
  std::condition_variable asleep_;
  time_point now_;
  duration awake_{};
  std::mutex* waiter_mutex_ = nullptr;
  std::condition_variable* waiter_cv_ = nullptr;
  time_point deadline_ = time_point::max();
  std::uint64_t sleeps_ = 0;
};

}  // namespace varnock::test
