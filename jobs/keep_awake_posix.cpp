#include "jobs/keep_awake.h"

namespace varnock::jobs {

// Nothing to hold here: on Linux an idle sleep is held off through logind's inhibitor locks over
// D-Bus, a dependency the program does not carry for this alone; a desktop there rarely sleeps on
// its own, and the scheduler notices a sleep and reports the fires it missed.
KeepAwake::KeepAwake() noexcept = default;

KeepAwake::~KeepAwake() = default;

}  // namespace varnock::jobs
