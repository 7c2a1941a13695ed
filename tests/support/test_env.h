// Environment variables for tests, set so that both the C runtime and the platform's own API see
// them (on Windows the program reads APPDATA through GetEnvironmentVariableW).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnock::test {

void set_env(const char* name, const std::string& value);
void unset_env(const char* name);
std::optional<std::string> get_env(const char* name);

// A new, empty folder under the system's temporary folder, named `prefix` and a random part.
std::filesystem::path make_temp_dir(std::string_view prefix);

// Sets a variable until destroyed, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name), old_(get_env(name)) {
    set_env(name, value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      set_env(name_, *old_);
    } else {
      unset_env(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace varnock::test
