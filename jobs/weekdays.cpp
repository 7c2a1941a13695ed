#include "jobs/job_record.h"

namespace varnock::jobs {

const std::map<std::string, std::string, std::less<>>& days_map() {
  // Built once and never changed afterwards.
  static const std::map<std::string, std::string, std::less<>> map = [] {
    std::map<std::string, std::string, std::less<>> m;
    for (std::size_t i = 0; i < WEEKDAYS.size(); ++i) {
      m.emplace(WEEKDAYS[i], WEEKDAY_ABBREVIATIONS[i]);
      m.emplace(WEEKDAY_ABBREVIATIONS[i], WEEKDAY_ABBREVIATIONS[i]);
    }
    return m;
  }();
  return map;
}

}  // namespace varnock::jobs
