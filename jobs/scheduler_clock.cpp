#include "jobs/scheduler_clock.h"

#include <algorithm>

namespace varnock::jobs {

void SystemClock::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             time_point deadline) {
  // Comparing before adding keeps time_point::max() (no entry) from overflowing.
  const time_point nap_end = now() + MAX_NAP;
  cv.wait_until(lock, std::min(deadline, nap_end));
}

}  // namespace varnock::jobs
