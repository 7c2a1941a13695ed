/*
 * Converts between the "db" object and the texts of its five fields, in both directions. The port
 * is the one member that changes type: text in the dialog, a number in the object.
 */
#include "ui/dialogs/db_fields.h"

#include "util/whole_number.h"

namespace varnock::ui {

namespace {

std::string member_text(const nlohmann::ordered_json& db, const char* name, const char* absent) {
  if (!db.is_object()) return absent;
  const auto found = db.find(name);
  if (found == db.end()) return absent;
  // Strings are returned directly because dump() would put JSON quotes around them.
  if (found->is_string()) return found->get<std::string>();
  // A number (the port) is shown as its decimal text; anything else as its JSON text.
  return found->dump();
}

}  // namespace

std::optional<std::int64_t> read_port(std::string_view text) {
  if (text.empty()) return DEFAULT_DB_PORT;
  return util::parse_whole_number(text);
}

std::optional<nlohmann::ordered_json> read_db_fields(const DbFieldTexts& fields) {
  // Read before anything is built, so a bad port yields no half-filled object.
  const std::optional<std::int64_t> port = read_port(fields.port);
  if (!port) return std::nullopt;
  nlohmann::ordered_json db = nlohmann::ordered_json::object();
  db["host"] = fields.host;
  db["port"] = *port;
  db["user"] = fields.user;
  db["password"] = fields.password;
  db["database"] = fields.database;
  return db;
}

DbFieldTexts db_field_texts(const nlohmann::ordered_json& db) {
  // The port default repeats DEFAULT_DB_PORT as text, so the two must change together.
  return {member_text(db, "host", "127.0.0.1"), member_text(db, "port", "3306"),
          member_text(db, "user", "root"), member_text(db, "password", ""),
          member_text(db, "database", "hos")};
}

}  // namespace varnock::ui
