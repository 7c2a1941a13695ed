/*
 * Builds a JSON job record from the editor's fields, and reads records back for the rows of the
 * job table. Writing trims the single text fields and stores days and times as arrays. Reading is
 * lenient: keys may be absent or null, and a single value may stand where a list is expected. A
 * record that is not an object reads like one without keys.
 */
#include "jobs/job_record.h"

#include "util/text.h"

namespace varnock::jobs {
namespace {

using config::Json;

// The pointer leads into `object` and is good only while that lives unchanged.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Text as itself, anything else as its compact JSON text. Invalid UTF-8 inside a value is
// replaced rather than thrown about.
std::string json_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += items[i];
  }
  return out;
}

bool is_empty_text(const Json& value) {
  return value.is_string() && value.get_ref<const std::string&>().empty();
}

// Only an absent key, null and the empty text count as unset; false and 0 are real values.
bool is_unset(const Json* value) {
  return value == nullptr || value->is_null() || is_empty_text(*value);
}

}  // namespace

// Text is judged by being empty or not, never by its content, so "0" and "false" are both on.
// Lists and objects are on when they hold something.
bool json_flag_is_on(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return false;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return value.get<double>() != 0.0;
    case Json::value_t::string:
      return !is_empty_text(value);
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
      return !value.empty();
    case Json::value_t::discarded:
      return false;
  }
  return true;
}

bool flag_is_on(const Json& record, std::string_view key) {
  const Json* value = member(record, key);
  // An absent key means on, yet a key that is present with null means off.
  return value == nullptr || json_flag_is_on(*value);
}

std::vector<std::string> record_text_list(const Json& record, std::string_view key) {
  const Json* value = member(record, key);
  std::vector<std::string> items;
  // Null, false, 0, the empty text and an empty list all give no items. Any other single value
  // becomes a list of one, so 5 gives "5".
  if (value == nullptr || !json_flag_is_on(*value)) return items;
  if (!value->is_array()) {
    items.push_back(json_text(*value));
    return items;
  }
  items.reserve(value->size());
  for (const auto& element : *value) items.push_back(json_text(element));
  return items;
}

Json build_job_record(const JobEditorFields& fields) {
  Json days = Json::array();
  // Every day is stored as an empty list, which job_row_cells shows as EVERY_DAY_TEXT. Ticking no
  // day at all stores the same thing.
  if (!fields.every_day) {
    for (std::size_t i = 0; i < WEEKDAYS.size(); ++i) {
      if (fields.ticked_days[i]) days.push_back(std::string(WEEKDAYS[i]));
    }
  }
  Json times = Json::array();
  for (std::size_t i = 0; i < PRESET_TIMES.size(); ++i) {
    if (fields.ticked_times[i]) times.push_back(std::string(PRESET_TIMES[i]));
  }
  for (auto& token : _parse_list(fields.extra_times)) times.push_back(std::move(token));

  std::string name = util::trim(fields.name);
  if (name.empty()) name = UNNAMED_JOB_TEXT;

  Json record = Json::object();
  record["name"] = std::move(name);
  record["days"] = std::move(days);
  record["times"] = std::move(times);
  record["bot_token"] = util::trim(fields.bot_token);
  record["chat_id"] = util::trim(fields.chat_id);
  record["unit"] = util::trim(fields.unit);
  record["enabled"] = fields.enabled;
  record["message"] = util::trim(fields.message);
  record["sql"] = util::trim(fields.sql);
  // Written only when on. flag_is_on would take the absent key for on, so it does not fit this
  // one.
  if (fields.attach_xlsx) record[std::string(ATTACH_XLSX_KEY)] = true;
  // Any other chart text leaves the key out.
  if (fields.chart == "bar" || fields.chart == "line") record["chart"] = fields.chart;
  return record;
}

JobRowCells job_row_cells(std::size_t position, const Json& record, const Json& telegram) {
  JobRowCells cells;
  cells.no = std::to_string(position + 1);

  const Json* unit = member(record, "unit");
  // The job's own unit wins; an absent, null or empty one falls back to the telegram settings, and
  // if that is unset too the cell stays empty.
  if (is_unset(unit)) unit = member(telegram, "unit");
  cells.unit = is_unset(unit) ? std::string() : json_text(*unit);

  const Json* name = member(record, "name");
  // Null is caught here because json_text would turn it into the word "null".
  cells.name = name == nullptr || name->is_null() ? std::string() : json_text(*name);

  const auto days = record_text_list(record, "days");
  cells.days = days.empty() ? std::string(EVERY_DAY_TEXT) : join(days);
  cells.times = join(record_text_list(record, "times"));
  cells.enabled = flag_is_on(record, "enabled") ? "✓" : "";
  return cells;
}

}  // namespace varnock::jobs
