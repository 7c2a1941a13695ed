#include "tests/support/dpi_awareness.h"

namespace varnock::test {

void declare_system_dpi_aware() {}

}  // namespace varnock::test
