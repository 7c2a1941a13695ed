#include "tests/support/dpi_awareness.h"

#include <windows.h>

namespace varnock::test {

void declare_system_dpi_aware() {
  SetProcessDPIAware();
}

}  // namespace varnock::test
