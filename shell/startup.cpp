#include "shell/startup.h"

namespace varnock::shell {

int run_application() { return 0; }

}  // namespace varnock::shell
