#include <windows.h>

#include "tests/jobs/execution_state.h"

namespace varnock::test {

std::optional<ExecutionState> thread_execution_state() {
  // No flags change nothing held continuously and answer with the state before the call.
  const EXECUTION_STATE state = SetThreadExecutionState(0);
  if (state == (ES_CONTINUOUS | ES_SYSTEM_REQUIRED)) return ExecutionState::kept_up;
  if (state == ES_CONTINUOUS) return ExecutionState::released;
  return ExecutionState::other;
}

}  // namespace varnock::test
