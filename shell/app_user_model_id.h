// The identity the program gives itself in the Windows shell (taskbar grouping, its icon).
#pragma once

#include <string>

namespace varnock::shell {

// Sets the process's explicit application user model identifier to the installation's
// application identifier. Cosmetic: every failure is ignored, and other systems skip it.
void set_app_user_model_id();

// The identifier the process has now; empty when it has none (always so off Windows).
std::string app_user_model_id();

}  // namespace varnock::shell
