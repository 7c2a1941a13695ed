#include "connectors/mysql_handles.h"

#include <errmsg.h>
#include <mysql.h>

#include <string>

#include "connectors/db_settings.h"
#include "connectors/errors.h"

namespace varnock::connectors {
namespace {

// The client's defaults wait forever. The connect time-out also covers the server's greeting;
// the read time-out is long because a report query may legitimately run for minutes before its
// first row, yet a dead peer must not hold a job run for ever.
constexpr unsigned connect_timeout_seconds = 10;
constexpr unsigned read_timeout_seconds = 600;
constexpr unsigned write_timeout_seconds = 60;
// TCP always, so that "localhost" honours the port as it does on Windows.
constexpr unsigned protocol_tcp = MYSQL_PROTOCOL_TCP;
// A server may not ask for a file of this machine (LOAD DATA LOCAL INFILE).
constexpr unsigned local_infile_off = 0;

struct UnsignedOption {
  mysql_option option;
  const unsigned* value;
};

constexpr UnsignedOption unsigned_options[] = {
    {MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout_seconds},
    {MYSQL_OPT_READ_TIMEOUT, &read_timeout_seconds},
    {MYSQL_OPT_WRITE_TIMEOUT, &write_timeout_seconds},
    {MYSQL_OPT_PROTOCOL, &protocol_tcp},
    {MYSQL_OPT_LOCAL_INFILE, &local_infile_off},
};

// Every sign-in method but those that send the password as it is typed (mysql_clear_password,
// and dialog, which answers a PAM server's prompts in clear): on a plain connection any server
// on the way, a spoofed one included, could ask for them and read the password.
constexpr const char* SIGN_IN_WITHOUT_TLS =
    "mysql_native_password,caching_sha2_password,sha256_password,client_ed25519";

}  // namespace

void ResultSet::reset(st_mysql_res* result) noexcept {
  if (result_) mysql_free_result(result_);
  result_ = result;
}

void Connection::reset(st_mysql* mysql) noexcept {
  if (mysql_) mysql_close(mysql_);
  mysql_ = mysql;
}

Connection Connection::open(const DbSettings& settings) {
  MYSQL* handle = mysql_init(nullptr);
  if (!handle) throw DbError(CR_OUT_OF_MEMORY, "HY000", "The MySQL client is out of memory.");
  Connection connection(handle);

  for (const auto& [option, value] : unsigned_options) {
    if (mysql_optionsv(handle, option, value) != 0) connection.throw_error();
  }
  if (mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4") != 0) connection.throw_error();
  if (!settings.ssl) {
    if (mysql_optionsv(handle, MARIADB_OPT_RESTRICTED_AUTH, SIGN_IN_WITHOUT_TLS) != 0)
      connection.throw_error();
  } else {
    // Enforced: a server without TLS fails the connection instead of carrying on in the clear.
    const my_bool on = 1;
    if (mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on) != 0) connection.throw_error();
    if (!settings.ssl_ca.empty()) {
      if (mysql_optionsv(handle, MYSQL_OPT_SSL_CA, settings.ssl_ca.c_str()) != 0 ||
          mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) != 0) {
        connection.throw_error();
      }
    }
  }

  if (!mysql_real_connect(handle, settings.host.c_str(), settings.user.c_str(),
                          settings.password.c_str(), settings.database.c_str(), settings.port,
                          nullptr, CLIENT_MULTI_STATEMENTS)) {
    if (mysql_errno(handle) == CR_PLUGIN_NOT_ALLOWED) {
      throw DbError(CR_PLUGIN_NOT_ALLOWED, mysql_sqlstate(handle),
                    std::string(mysql_error(handle)) +
                        ": the server asks for the password in clear text, which is sent only "
                        "over an encrypted connection. Set \"ssl\": true in the database "
                        "settings (with \"ssl_ca\" to check the server), or sign in with another "
                        "method.");
    }
    connection.throw_error();
  }
  // Nothing the program runs is ever committed by it, so the session commits each statement
  // itself, whatever the server's default.
  if (mysql_autocommit(handle, 1) != 0) connection.throw_error();
  return connection;
}

void Connection::query(std::string_view sql) {
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) throw_error();
}

ResultSet Connection::use_result() {
  ResultSet result(mysql_use_result(mysql_));
  if (!result && mysql_field_count(mysql_) != 0) throw_error();
  return result;
}

bool Connection::next_result() {
  const int status = mysql_next_result(mysql_);
  if (status > 0) throw_error();
  return status == 0;
}

void Connection::execute(std::string_view sql) {
  query(sql);
  do {
    use_result();
  } while (next_result());
}

void Connection::throw_error() const {
  throw DbError(mysql_errno(mysql_), mysql_sqlstate(mysql_), mysql_error(mysql_));
}

}  // namespace varnock::connectors
