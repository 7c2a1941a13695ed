// Where the running program's own executable lies.
#pragma once

#include <filesystem>

namespace varnock::shell {

// The absolute path of the running executable, or an empty path when the system cannot say.
std::filesystem::path executable_path();

}  // namespace varnock::shell
