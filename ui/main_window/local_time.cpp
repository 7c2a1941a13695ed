#include "ui/main_window/local_time.h"

#include <array>
#include <chrono>
#include <optional>

#include "util/local_time.h"

namespace varnock::ui {

std::string format_local_time(std::time_t moment) {
  const std::optional<std::tm> parts = util::local_fields(moment);
  if (!parts) return {};
  std::array<char, 32> buffer{};
  const std::size_t length =
      std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d %H:%M:%S", &*parts);
  return std::string(buffer.data(), length);
}

std::string now() {
  // Not std::time(): glibc may serve it from a coarse clock that lags by a tick, so a run fired at
  // 08:30:00.001 could be stamped 08:29:59.
  return format_local_time(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

}  // namespace varnock::ui
