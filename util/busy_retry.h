// Another program may hold a file for a moment: antivirus, backup and indexing tools open what was
// just written. An operation refused because of such a hold is tried again a few times with a
// growing pause, about 1.4 s in all (as SQLite does on Windows for the same reason), before the
// caller treats the refusal as final.
#pragma once

#include <array>
#include <chrono>
#include <thread>

namespace varnock::util {

using namespace std::chrono_literals;

// The pauses between attempts: 25 ms, 50 ms, ... 250 ms.
inline constexpr std::array<std::chrono::milliseconds, 10> BUSY_RETRY_PAUSES = {
    25ms, 50ms, 75ms, 100ms, 125ms, 150ms, 175ms, 200ms, 225ms, 250ms};

// Calls `attempt` until `refused_for_now(result)` is false or the pauses are used up; returns the
// last result.
template <class Attempt, class RefusedForNow>
auto retry_while_busy(Attempt&& attempt, RefusedForNow&& refused_for_now) {
  auto result = attempt();
  for (const auto pause : BUSY_RETRY_PAUSES) {
    if (!refused_for_now(result)) break;
    std::this_thread::sleep_for(pause);
    result = attempt();
  }
  return result;
}

}  // namespace varnock::util
