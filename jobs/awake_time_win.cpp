#include <windows.h>

#include "jobs/scheduler_clock.h"

namespace varnock::jobs {

// The "unbiased" interrupt time leaves out the time spent in sleep and hibernation, as the
// steady clock (QueryPerformanceCounter) does not promise to.
Clock::duration SystemClock::awake_time() const {
  ULONGLONG ticks = 0;  // 100 ns units
  QueryUnbiasedInterruptTime(&ticks);
  return std::chrono::duration_cast<duration>(
      std::chrono::duration<ULONGLONG, std::ratio<1, 10'000'000>>{ticks});
}

}  // namespace varnock::jobs
