// The throwaway MariaDB server that the ctest fixture "db" starts
// (tests/support/mariadb-test-server) as seen from a test: its database settings and an
// administrator's road to it.
//
//   auto db = varnock::test::test_db_settings();      // for fetch_rows / test_db_conn
//   varnock::test::admin_sql("CREATE TABLE varnock_test.t (id INT); INSERT INTO ...");
//   auto n = varnock::test::admin_query("SELECT COUNT(*) FROM varnock_test.t")[0][0];
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnock::test {

// The folder the fixture started the server in (holds "port" and the socket "s.sock").
std::string test_db_dir();

// The server's TCP port on 127.0.0.1; throws std::runtime_error when the fixture is not running.
int test_db_port();

// The "db" object for the server, members in the document's order: "host" "127.0.0.1", "port"
// (a number), "user" "varnock", "password" "varnock-test", "database" "varnock_test".
nlohmann::ordered_json test_db_settings();

// Runs SQL as the server's administrator (over TCP), outside the account under test. Several
// statements separated by ";" are allowed; every result is read. Throws std::runtime_error
// with the server's error text.
void admin_sql(std::string_view sql);

// The table varnock_test.run_rows (id 1 to 350, ward "ward-{id}") that job-run tests query.
// ctest runs tests in parallel processes over one server: the table is only ever created and
// filled, never dropped, so one test cannot pull it from under another.
void ensure_run_rows();

// Runs one statement as the administrator and returns the rows of its result as text; NULL reads
// "NULL".
std::vector<std::vector<std::string>> admin_query(std::string_view sql);

}  // namespace varnock::test
