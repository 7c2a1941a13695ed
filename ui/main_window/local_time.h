// Time stamps of the log pane.
#pragma once

#include <ctime>
#include <string>

namespace varnock::ui {

// The local wall-clock time as "%Y-%m-%d %H:%M:%S".
std::string now();

// `moment` in local time as "%Y-%m-%d %H:%M:%S".
std::string format_local_time(std::time_t moment);

}  // namespace varnock::ui
