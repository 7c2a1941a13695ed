// What the system was last asked, on the calling thread, about keeping the computer up.
#pragma once

#include <optional>

namespace varnock::test {

enum class ExecutionState { kept_up, released, other };

// Nothing where the system keeps no such state (Linux).
std::optional<ExecutionState> thread_execution_state();

}  // namespace varnock::test
