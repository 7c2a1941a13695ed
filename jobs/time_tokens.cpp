/*
 * Splits comma-separated text into trimmed pieces and checks a list of time tokens, one parser
 * deciding for each token but EVERY_MINUTE_TOKEN.
 */
#include "jobs/job_record.h"
#include "util/text.h"
#include "util/whole_number.h"

namespace varnock::jobs {

std::optional<std::pair<int, int>> parse_hm_token(std::string_view token) {
  const auto colon = token.find(':');
  // Exactly one colon is accepted: "8:30" goes on, "8" and "8:30:00" yield nothing.
  if (colon == std::string_view::npos || token.find(':', colon + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const auto hour = util::parse_whole_number(token.substr(0, colon));
  const auto minute = util::parse_whole_number(token.substr(colon + 1));
  if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
    return std::nullopt;
  }
  return std::pair{static_cast<int>(*hour), static_cast<int>(*minute)};
}

std::vector<std::string> _parse_list(std::string_view s) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const auto comma = s.find(',', start);
    // After the last comma, npos - start exceeds what is left and substr stops at the end; "a, ,b"
    // gives "a" and "b".
    std::string piece = util::trim(s.substr(start, comma - start));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pieces;
}

// An empty list passes.
bool _validate_times(const std::vector<std::string>& times) {
  for (const auto& token : times) {
    if (token != EVERY_MINUTE_TOKEN && !parse_hm_token(token)) return false;
  }
  return true;
}

}  // namespace varnock::jobs
