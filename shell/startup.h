// The program's entry sequence.
#pragma once

namespace varnock::shell {

// Runs the application; returns the process exit code.
int run_application();

}  // namespace varnock::shell
