#include <windows.h>

#include "jobs/keep_awake.h"

namespace varnock::jobs {

// ES_SYSTEM_REQUIRED alone: the screen may still turn off, the computer stays up.
KeepAwake::KeepAwake() noexcept
    : holding_(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0) {}

KeepAwake::~KeepAwake() {
  if (holding_) SetThreadExecutionState(ES_CONTINUOUS);
}

}  // namespace varnock::jobs
