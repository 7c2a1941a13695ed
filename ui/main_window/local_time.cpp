#include "ui/main_window/local_time.h"

#include <array>

namespace varnock::ui {

std::string format_local_time(std::time_t moment) {
  std::tm parts{};
#ifdef _WIN32
  if (localtime_s(&parts, &moment) != 0) return {};
#else
  if (localtime_r(&moment, &parts) == nullptr) return {};
#endif
  std::array<char, 32> buffer{};
  const std::size_t length =
      std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d %H:%M:%S", &parts);
  return std::string(buffer.data(), length);
}

std::string now() {
  return format_local_time(std::time(nullptr));
}

}  // namespace varnock::ui
