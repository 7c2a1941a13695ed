#include <random>
#include <stdexcept>
#include <system_error>

#include "tests/support/test_env.h"

namespace varnock::test {

std::filesystem::path make_temp_dir(std::string_view prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + std::to_string(random()) + std::to_string(random()));
    std::error_code error;
    // create_directory reports false for a folder that already exists: the name is taken.
    if (std::filesystem::create_directory(candidate, error)) return candidate;
  }
  throw std::runtime_error("no temporary folder could be created");
}

}  // namespace varnock::test
