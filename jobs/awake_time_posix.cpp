#include <time.h>

#include "jobs/scheduler_clock.h"

namespace varnock::jobs {

// CLOCK_MONOTONIC stands still while the computer is suspended (CLOCK_BOOTTIME would not).
Clock::duration SystemClock::awake_time() const {
  timespec reading{};
  clock_gettime(CLOCK_MONOTONIC, &reading);
  return std::chrono::duration_cast<duration>(std::chrono::seconds{reading.tv_sec} +
                                              std::chrono::nanoseconds{reading.tv_nsec});
}

}  // namespace varnock::jobs
