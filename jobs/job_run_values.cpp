/*
 * Both readers test for an object before looking a key up, so a null or list reads as having no
 * members.
 */
#include "jobs/job_run_values.h"

#include "jobs/job_record.h"

namespace varnock::jobs {

std::string member_text(const config::Json& object, std::string_view key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

bool member_is_set(const config::Json& object, std::string_view key) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  // A 0 or false is not set either, though member_text gives it as text.
  return it != object.end() && json_flag_is_on(*it);
}

}  // namespace varnock::jobs
