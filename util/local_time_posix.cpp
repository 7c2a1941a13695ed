#include "util/local_time.h"

namespace varnock::util {

std::optional<std::tm> local_fields(std::time_t moment) {
  std::tm fields{};
  if (localtime_r(&moment, &fields) == nullptr) return std::nullopt;
  return fields;
}

std::optional<std::time_t> moment_of_local(std::tm fields) {
  fields.tm_isdst = -1;  // let the zone say whether summer time applies then
  const std::time_t moment = std::mktime(&fields);
  if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
  return moment;
}

}  // namespace varnock::util
