// The computer's own time zone, for tests that show a result does not depend on it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace varnock::test {

class ComputerZone {
 public:
  // On POSIX systems, sets the process's zone to `iana_name` until destroyed. Windows has no
  // per-process zone: there the suite is started with the computer set to another zone.
  explicit ComputerZone(const char* iana_name);
  ComputerZone(const ComputerZone&) = delete;
  ComputerZone& operator=(const ComputerZone&) = delete;
  ~ComputerZone();

  // The hour that the computer's clock shows at `t`.
  int local_hour(std::chrono::system_clock::time_point t) const;

 private:
  std::optional<std::string> saved_;  // the zone setting it replaced (POSIX)
};

}  // namespace varnock::test
