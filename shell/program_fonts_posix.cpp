#include "shell/program_fonts.h"

namespace varnock::shell {

// X11 draws Thai with a TLWG family that fontconfig finds on its own.
int register_program_fonts(const std::filesystem::path&) {
  return 0;
}

}  // namespace varnock::shell
