// The run-log line that tells the operator the computer slept, and from when to when: reports that
// did not go in that time were not forgotten by the program.
#pragma once

#include <string>

#include "jobs/scheduler_clock.h"

namespace varnock::jobs {

// "เครื่องพัก {from} – {to}", each end on the computer's own clock as the log's time stamps are,
// "HH:MM", preceded by its date ("YYYY-MM-DD HH:MM") when it falls on another day than `now`.
std::string sleep_line(Clock::time_point from, Clock::time_point to, Clock::time_point now);

}  // namespace varnock::jobs
