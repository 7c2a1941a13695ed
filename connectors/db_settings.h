// The database settings ("db" object) read into the values a connection needs.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace varnock::connectors {

struct DbSettings {
  std::string host;
  unsigned port = 0;
  std::string user;
  std::string password;
  std::string database;
  // TLS to the server, asked for by "ssl": true; "ssl_ca" names a CA file (PEM) against which
  // the server's certificate and name are then checked.
  bool ssl = false;
  std::string ssl_ca;
};

// Reads "host", "port", "user", "password" and "database", all required. The port is a number
// (cut to its whole part) or a text holding a whole number, from 1 to 65535; the user is not
// empty. Throws DbError with code 0 for anything else, before any connection is attempted. An
// empty host means "localhost" (over TCP), an empty database selects none. The optional "ssl"
// (true or false) and "ssl_ca" (text) ask for TLS; absent, TLS is off.
DbSettings read_db_settings(const nlohmann::ordered_json& db_cfg);

}  // namespace varnock::connectors
