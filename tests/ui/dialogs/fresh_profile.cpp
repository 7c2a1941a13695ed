#include "tests/ui/dialogs/fresh_profile.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/test_env.h"

namespace varnock::test {

namespace {

class FreshProfile {
 public:
  FreshProfile() {
    path_ = make_temp_dir("varnock-profile-");
    set_env("APPDATA", path_.string());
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
