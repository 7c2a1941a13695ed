#include <windows.h>

#include "jobs/keep_awake.h"

namespace varnock::jobs {

// ES_SYSTEM_REQUIRED alone: the screen may still turn off, the computer stays up. The answer is
// the thread's previous state, which may be 0 like a failure; valid flags do not fail.
KeepAwake::KeepAwake() noexcept : holding_(true) {
  SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
}

KeepAwake::~KeepAwake() {
  if (holding_) SetThreadExecutionState(ES_CONTINUOUS);
}

}  // namespace varnock::jobs
