// Another program may hold a file for a moment: antivirus, backup and indexing tools open what was
// just written. An operation refused because of such a hold is tried again a few times with a
// growing pause, about 1.4 s in all (as SQLite does on Windows for the same reason), before the
// caller treats the refusal as final. Only refusals that can clear by waiting are worth it: the
// caller's predicate says which (config::file_io::is_busy).
#pragma once

#include <array>
#include <chrono>
#include <span>
#include <thread>

namespace varnock::util {

// The pauses between attempts: 25 ms, 50 ms, ... 250 ms.
inline constexpr std::array<std::chrono::milliseconds, 10> BUSY_RETRY_PAUSES = {
    std::chrono::milliseconds{25},  std::chrono::milliseconds{50},  std::chrono::milliseconds{75},
    std::chrono::milliseconds{100}, std::chrono::milliseconds{125}, std::chrono::milliseconds{150},
    std::chrono::milliseconds{175}, std::chrono::milliseconds{200}, std::chrono::milliseconds{225},
    std::chrono::milliseconds{250}};

// Calls `attempt` until `refused_for_now(result)` is false or the pauses are used up; returns the
// last result.
template <class Attempt, class RefusedForNow>
auto retry_while_busy(Attempt&& attempt, RefusedForNow&& refused_for_now,
                      std::span<const std::chrono::milliseconds> pauses = BUSY_RETRY_PAUSES) {
  auto result = attempt();
  for (const auto pause : pauses) {
    if (!refused_for_now(result)) break;
    std::this_thread::sleep_for(pause);
    result = attempt();
  }
  return result;
}

}  // namespace varnock::util
