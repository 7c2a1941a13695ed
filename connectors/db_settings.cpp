#include "connectors/db_settings.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "connectors/errors.h"
#include "util/whole_number.h"

namespace varnock::connectors {
namespace {

[[noreturn]] void settings_error(const std::string& message) {
  throw DbError(0, "", message);
}

const nlohmann::ordered_json& member(const nlohmann::ordered_json& db_cfg, const char* name) {
  if (!db_cfg.is_object() || !db_cfg.contains(name)) {
    settings_error(std::string("The database settings have no \"") + name + "\".");
  }
  return db_cfg[name];
}

std::string text_member(const nlohmann::ordered_json& db_cfg, const char* name) {
  const auto& value = member(db_cfg, name);
  if (!value.is_string()) {
    settings_error(std::string("The database setting \"") + name + "\" must be text.");
  }
  return value.get<std::string>();
}

std::optional<std::int64_t> whole_port(const nlohmann::ordered_json& port) {
  if (port.is_number_integer()) {
    // Unsigned values beyond int64 are out of range either way.
    if (port.is_number_unsigned() && port.get<std::uint64_t>() > INT64_MAX) return INT64_MAX;
    return port.get<std::int64_t>();
  }
  if (port.is_number_float()) {
    const double value = std::trunc(port.get<double>());
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (port.is_string()) return util::parse_whole_number(port.get<std::string>());
  return std::nullopt;
}

unsigned read_port(const nlohmann::ordered_json& db_cfg) {
  const auto& port = member(db_cfg, "port");
  const auto number = whole_port(port);
  if (!number) {
    settings_error("The database port " +
                   port.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                   " is not a whole number.");
  }
  // The client would read port 0 as "the default port"; a port is never negative.
  if (*number < 1 || *number > 65535) {
    settings_error("The database port " + std::to_string(*number) +
                   " is outside the range 1 to 65535.");
  }
  return static_cast<unsigned>(*number);
}

}  // namespace

DbSettings read_db_settings(const nlohmann::ordered_json& db_cfg) {
  DbSettings settings;
  settings.host = text_member(db_cfg, "host");
  settings.port = read_port(db_cfg);
  settings.user = text_member(db_cfg, "user");
  // The client would log in as the operating system's user instead.
  if (settings.user.empty()) settings_error("The database user is empty.");
  settings.password = text_member(db_cfg, "password");
  settings.database = text_member(db_cfg, "database");
  // Off unless asked for: servers whose TLS is older than Windows still accepts (TLS 1.0/1.1
  // on MySQL 5.x) would refuse every connection.
  if (const auto ssl = db_cfg.find("ssl"); ssl != db_cfg.end() && !ssl->is_null()) {
    if (!ssl->is_boolean()) settings_error("The database setting \"ssl\" must be true or false.");
    settings.ssl = ssl->get<bool>();
  }
  if (const auto ca = db_cfg.find("ssl_ca"); ca != db_cfg.end() && !ca->is_null()) {
    settings.ssl_ca = text_member(db_cfg, "ssl_ca");
  }
  return settings;
}

}  // namespace varnock::connectors
