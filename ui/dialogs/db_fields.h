// Reading the settings dialog's database fields into the document's "db" object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varnock::ui {

inline constexpr std::int64_t DEFAULT_DB_PORT = 3306;

// The five texts as typed.
struct DbFieldTexts {
  std::string host;
  std::string port;
  std::string user;
  std::string password;
  std::string database;
};

// Exactly empty text means 3306; otherwise a whole number (white space around it, a sign,
// decimal digits of any script, single underscores between digits). Nothing for any other text.
std::optional<std::int64_t> read_port(std::string_view text);

// The "db" object with exactly "host", "port", "user", "password", "database" in this order; the
// texts are taken as typed, without trimming. Nothing when the port text is not a whole number.
std::optional<nlohmann::ordered_json> read_db_fields(const DbFieldTexts& fields);

// What each field shows for the document's "db" object, a member's default when it is absent.
DbFieldTexts db_field_texts(const nlohmann::ordered_json& db);

}  // namespace varnock::ui
