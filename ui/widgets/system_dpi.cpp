#include "ui/widgets/system_dpi.h"

#include <charconv>

namespace varnock::ui {

namespace {

constexpr std::string_view BLANKS = " \t";

std::string_view trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(BLANKS);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<double> xft_dpi(std::string_view resources) {
  std::optional<double> found;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim_blanks(line.substr(0, colon)) != "Xft.dpi")
      continue;
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    double dpi = 0;
    const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    // The last setting wins, as in the resource database.
    if (error == std::errc() && stop == value.data() + value.size() && dpi > 0 && dpi <= 1000)
      found = dpi;
    else
      found.reset();
  }
  return found;
}

}  // namespace varnock::ui
