// How the main window reads a job record.
#pragma once

#include <string>
#include <string_view>

#include "config/document.h"

namespace varnock::ui {

// A record with at least one field. An empty record, or one that is not an object (only a
// hand-edited file holds one), counts as no selection for the editors, "Query", "💾บันทึก" and
// "▶️TG".
inline bool has_fields(const config::JobRecord& record) {
  return record != nullptr && record->is_object() && !record->empty();
}

// A member as text for the editors and log lines: absent or null is empty, text is itself, any
// other value its compact JSON text.
inline std::string member_text(const config::Json& record, std::string_view key) {
  if (!record.is_object()) return {};
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump(-1, ' ', false, config::Json::error_handler_t::replace);
}

}  // namespace varnock::ui
