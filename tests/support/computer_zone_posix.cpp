#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "tests/support/computer_zone.h"

namespace varnock::test {
ComputerZone::ComputerZone(const char* iana_name) {
  const char* old = std::getenv("TZ");
  saved_ = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", iana_name, 1);
  ::tzset();
}

ComputerZone::~ComputerZone() {
  if (saved_) {
    ::setenv("TZ", saved_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

int ComputerZone::local_hour(std::chrono::system_clock::time_point t) const {
  const std::time_t at = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  ::localtime_r(&at, &local);
  return local.tm_hour;
}

}  // namespace varnock::test
