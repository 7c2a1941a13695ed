#include "tests/support/test_db.h"

#include <mysql.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace varnock::test {
namespace {

struct MysqlCloser {
  void operator()(MYSQL* mysql) const noexcept { mysql_close(mysql); }
};
struct ResultFreer {
  void operator()(MYSQL_RES* result) const noexcept { mysql_free_result(result); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlCloser>;
using ResultPtr = std::unique_ptr<MYSQL_RES, ResultFreer>;

[[noreturn]] void fail(MYSQL* mysql, std::string_view what) {
  throw std::runtime_error("test database: " + std::string(what) + ": " + mysql_error(mysql));
}

// Over TCP, as the fixture's administrator: the same road on Linux and under Wine.
MysqlPtr connect_as_admin() {
  MysqlPtr mysql(mysql_init(nullptr));
  if (!mysql) throw std::runtime_error("test database: out of memory");
  const int port = test_db_port();
  if (!mysql_real_connect(mysql.get(), "127.0.0.1", "varnock_admin", "varnock-admin-test", nullptr,
                          static_cast<unsigned>(port), nullptr, CLIENT_MULTI_STATEMENTS)) {
    fail(mysql.get(), "connect as varnock_admin to 127.0.0.1:" + std::to_string(port));
  }
  return mysql;
}

std::vector<std::vector<std::string>> read_rows(MYSQL_RES* result) {
  std::vector<std::vector<std::string>> rows;
  const unsigned columns = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    auto& out = rows.emplace_back();
    for (unsigned i = 0; i < columns; ++i) {
      out.push_back(row[i] ? std::string(row[i], lengths[i]) : std::string("NULL"));
    }
  }
  return rows;
}

// Runs `sql` and reads every result; returns the rows of the first result set.
std::vector<std::vector<std::string>> run(std::string_view sql) {
  MysqlPtr mysql = connect_as_admin();
  if (mysql_real_query(mysql.get(), sql.data(), sql.size()) != 0) fail(mysql.get(), sql);
  std::vector<std::vector<std::string>> first;
  bool have_first = false;
  for (;;) {
    ResultPtr result(mysql_store_result(mysql.get()));
    if (result && !have_first) {
      first = read_rows(result.get());
      have_first = true;
    } else if (!result && mysql_field_count(mysql.get()) != 0) {
      fail(mysql.get(), sql);
    }
    const int next = mysql_next_result(mysql.get());
    if (next < 0) break;
    if (next > 0) fail(mysql.get(), sql);
  }
  return first;
}

}  // namespace

std::string test_db_dir() {
  return VARNOCK_TEST_DB_DIR;
}

int test_db_port() {
  std::ifstream in(test_db_dir() + "/port");
  int port = 0;
  if (!(in >> port) || port <= 0) {
    throw std::runtime_error("test database: no server running in " + test_db_dir() +
                             " (run the tests through ctest, label db)");
  }
  return port;
}

nlohmann::ordered_json test_db_settings() {
  nlohmann::ordered_json db;
  db["host"] = "127.0.0.1";
  db["port"] = test_db_port();
  db["user"] = "varnock";
  db["password"] = "varnock-test";
  db["database"] = "varnock_test";
  return db;
}

void admin_sql(std::string_view sql) {
  run(sql);
}

void ensure_run_rows() {
  admin_sql(
      "CREATE TABLE IF NOT EXISTS varnock_test.run_rows (id INT PRIMARY KEY, ward VARCHAR(20));"
      "INSERT IGNORE INTO varnock_test.run_rows "
      "SELECT seq, CONCAT('ward-', seq) FROM varnock_test.seq_1_to_350;");
}

std::vector<std::vector<std::string>> admin_query(std::string_view sql) {
  return run(sql);
}

}  // namespace varnock::test
