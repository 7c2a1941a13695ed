/*
 * Answers with an empty optional, which callers can tell from every real state.
 */
#include "tests/jobs/execution_state.h"

namespace varnock::test {

std::optional<ExecutionState> thread_execution_state() {
  return std::nullopt;
}

}  // namespace varnock::test
