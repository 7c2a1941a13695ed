#include "tests/ui/dialogs/fresh_profile.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace varnock::test {

namespace {

class FreshProfile {
 public:
  FreshProfile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "varnock-profile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
    ::setenv("APPDATA", pattern.c_str(), 1);
  }
  ~FreshProfile() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Made while the program starts, before any test can reach the configuration path.
const FreshProfile profile;

}  // namespace

const std::filesystem::path& fresh_appdata() {
  return profile.path();
}

}  // namespace varnock::test
