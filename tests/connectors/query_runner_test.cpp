#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "connectors/errors.h"
#include "connectors/global_init.h"
#include "connectors/query_runner.h"
#include "tests/support/test_db.h"
#include "tests/support/under_wine.h"

namespace varnock::connectors {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

std::string describe(const Value& value) {
  std::ostringstream out;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) {
          out << "NULL";
        } else if constexpr (std::is_same_v<T, std::string>) {
          out << "text '" << v << "'";
        } else if constexpr (std::is_same_v<T, Decimal>) {
          out << "decimal " << v.text;
        } else if constexpr (std::is_same_v<T, Bytes>) {
          out << "bytes of " << v.data.size();
        } else if constexpr (std::is_same_v<T, Date>) {
          out << "date " << v.year << "-" << v.month << "-" << v.day;
        } else if constexpr (std::is_same_v<T, DateTime>) {
          out << "date-time " << v.date.year << "-" << v.date.month << "-" << v.date.day << " "
              << v.hour << ":" << v.minute << ":" << v.second << "." << v.microsecond;
        } else if constexpr (std::is_same_v<T, Time>) {
          out << "time " << (v.negative ? "-" : "") << v.hours << ":" << v.minute << ":" << v.second
              << "." << v.microsecond;
        } else {
          out << typeid(T).name() << " " << v;
        }
      },
      value);
  return out.str();
}

// An account of its own for each test that counts connections, so that tests running at the
// same time do not see each other's.
Json probe_settings(const std::string& user) {
  test::admin_sql("CREATE USER IF NOT EXISTS '" + user +
                  "'@'127.0.0.1' IDENTIFIED BY 'probe-pass';"
                  "GRANT ALL ON *.* TO '" +
                  user + "'@'127.0.0.1'");
  Json db = test::test_db_settings();
  db["user"] = user;
  db["password"] = "probe-pass";
  return db;
}

std::size_t connections_of(const std::string& user) {
  return std::stoul(test::admin_query(
      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" + user + "'")[0][0]);
}

// The server ends a closed session shortly after the client's goodbye.
std::size_t connections_after_settling(const std::string& user) {
  for (int i = 0; i < 100 && connections_of(user) != 0; ++i) std::this_thread::sleep_for(50ms);
  return connections_of(user);
}

class QueryRunner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { global_init(); }

  static DbError failure_of(const Json& db, const std::string& sql) {
    try {
      fetch_rows(db, sql);
    } catch (const DbError& failure) {
      return failure;
    }
    ADD_FAILURE() << "no failure for " << sql;
    return DbError(0, "", "");
  }
};

struct ColumnCase {
  const char* type;
  const char* literal;
  Value expected;
};

TEST_F(QueryRunner, EveryColumnTypeArrivesAsItsKindOfValue) {
  const ColumnCase cases[] = {
      {"TINYINT", "-128", std::int64_t{-128}},
      {"TINYINT UNSIGNED", "255", std::uint64_t{255}},
      {"SMALLINT", "-32768", std::int64_t{-32768}},
      {"SMALLINT UNSIGNED", "65535", std::uint64_t{65535}},
      {"MEDIUMINT", "-8388608", std::int64_t{-8388608}},
      {"MEDIUMINT UNSIGNED", "16777215", std::uint64_t{16777215}},
      {"INT", "-2147483648", std::int64_t{-2147483648LL}},
      {"INT UNSIGNED", "4294967295", std::uint64_t{4294967295ULL}},
      {"BIGINT", "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"BIGINT UNSIGNED", "18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"DECIMAL(20,3)", "-12345678901234567.340", Decimal{"-12345678901234567.340"}},
      {"DECIMAL(5,2)", "0.10", Decimal{"0.10"}},
      {"FLOAT", "1.5", 1.5},
      {"DOUBLE", "-2.25e100", -2.25e100},
      {"DATE", "'2024-02-29'", Date{2024, 2, 29}},
      {"DATE", "'0000-00-00'", std::string("0000-00-00")},
      {"DATETIME", "'1999-12-31 23:59:59'", DateTime{{1999, 12, 31}, 23, 59, 59, 0}},
      {"DATETIME(6)", "'2024-02-29 13:05:09.250001'", DateTime{{2024, 2, 29}, 13, 5, 9, 250001}},
      {"DATETIME", "'0000-00-00 00:00:00'", std::string("0000-00-00 00:00:00")},
      {"TIMESTAMP(3)", "'2024-02-29 13:05:09.125'", DateTime{{2024, 2, 29}, 13, 5, 9, 125000}},
      {"TIME", "'-838:59:59'", Time{true, 838, 59, 59, 0}},
      {"TIME", "'-00:00:01'", Time{true, 0, 0, 1, 0}},
      {"TIME(2)", "'100:00:00.5'", Time{false, 100, 0, 0, 500000}},
      {"YEAR", "2024", std::int64_t{2024}},
      {"BIT(10)", "b'1000000001'", Bytes{"\x02\x01"}},
      {"BINARY(2)", "x'00ff'", Bytes{std::string("\0\xff", 2)}},
      {"VARBINARY(8)", "x'00ff'", Bytes{std::string("\0\xff", 2)}},
      {"BLOB", "x'00ff00'", Bytes{std::string("\0\xff\0", 3)}},
      {"VARCHAR(20)", "'สวัสดี 📊'", std::string("สวัสดี 📊")},
      {"CHAR(3)", "'ab'", std::string("ab")},
      {"TEXT", "'ที่ 100%'", std::string("ที่ 100%")},
      {"LONGTEXT", "''", std::string()},
      {"JSON", "'{\"a\": [1, \"ก\"]}'", std::string("{\"a\": [1, \"ก\"]}")},
      {"ENUM('a','b')", "'b'", std::string("b")},
      {"SET('x','y')", "'x,y'", std::string("x,y")},
      {"INT", "NULL", Null{}},
      {"VARBINARY(8)", "NULL", Null{}},
  };
  std::string columns, values;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    columns += (i ? ", c" : "c") + std::to_string(i) + " " + cases[i].type + " NULL";
    values += (i ? ", " : "") + std::string(cases[i].literal);
  }
  test::admin_sql(
      "SET SESSION sql_mode = ''; DROP TABLE IF EXISTS varnock_test.kinds;"
      "CREATE TABLE varnock_test.kinds (" +
      columns +
      ");"
      "INSERT INTO varnock_test.kinds VALUES (" +
      values + ")");

  const FetchResult result = fetch_rows(test::test_db_settings(), "SELECT * FROM kinds");
  ASSERT_EQ(result.total, 1u);
  const Row& row = result.rows.at(0);
  ASSERT_EQ(row.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(row[i].first, "c" + std::to_string(i));
    EXPECT_EQ(row[i].second, cases[i].expected)
        << cases[i].type << " " << cases[i].literal << " arrived as " << describe(row[i].second);
  }
}

TEST_F(QueryRunner, ExpressionsArriveAsTheirKindOfValue) {
  const std::pair<const char*, Value> cases[] = {
      {"1.5", Decimal{"1.5"}},
      {"1e1", 10.0},
      {"SUM(2)", Decimal{"2"}},
      {"AVG(3)", Decimal{"3.0000"}},
      {"1/0", Null{}},
      {"x'00ff'", Bytes{std::string("\0\xff", 2)}},
      {"GROUP_CONCAT('ก', 'ข')", std::string("กข")},
      {"CAST(7 AS UNSIGNED)", std::uint64_t{7}},
      {"COUNT(*)", std::int64_t{1}},
      {"NULL", Null{}},
  };
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    sql += (i ? ", " : "") + std::string(cases[i].first) + " AS e" + std::to_string(i);
  }
  const Row row = fetch_rows(test::test_db_settings(), sql).rows.at(0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(row.at(i).second, cases[i].second)
        << cases[i].first << " arrived as " << describe(row.at(i).second);
  }
}

TEST_F(QueryRunner, KeepsTheFirstRowsAndCountsThemAll) {
  struct Case {
    const char* sql;
    std::size_t rows;
    std::uint64_t total;
  };
  const Case cases[] = {
      {"SELECT seq FROM seq_1_to_10 WHERE seq > 10", 0, 0},
      {"SELECT seq FROM seq_1_to_200", 200, 200},
      {"SELECT seq FROM seq_1_to_250", 200, 250},
      {"SELECT seq FROM seq_1_to_100000", 200, 100000},
      {"DO 1", 0, 0},  // no result set at all
  };
  for (const auto& c : cases) {
    const FetchResult result = fetch_rows(test::test_db_settings(), c.sql);
    EXPECT_EQ(result.total, c.total) << c.sql;
    ASSERT_EQ(result.rows.size(), c.rows) << c.sql;
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
      ASSERT_EQ(result.rows[i], (Row{{"seq", std::uint64_t{i + 1}}})) << c.sql;
    }
  }
}

TEST_F(QueryRunner, SessionAndStatementTextAsGiven) {
  const auto row = [](const std::string& sql) {
    return fetch_rows(test::test_db_settings(), sql).rows.at(0);
  };
  EXPECT_EQ(row("SELECT @@SESSION.group_concat_max_len AS n").at(0).second,
            Value(std::uint64_t{150000}));
  // A "%" is no placeholder: it reaches the server and LIKE sees it.
  EXPECT_EQ(row("SELECT '100%' LIKE '1%%' AS m, '%s %d %%' AS t"),
            (Row{{"m", std::int64_t{1}}, {"t", std::string("%s %d %%")}}));
  EXPECT_EQ(row("SELECT @@autocommit AS a").at(0).second, Value(std::int64_t{1}));
  // Duplicate names are made unique, in column order.
  const Row dup = row("SELECT 1 AS id, 2 AS id, 3 AS id_2");
  EXPECT_EQ(dup,
            (Row{{"id", std::int64_t{1}}, {"id_3", std::int64_t{2}}, {"id_2", std::int64_t{3}}}));
}

TEST_F(QueryRunner, ChangesStayWithoutACommit) {
  test::admin_sql(
      "DROP TABLE IF EXISTS varnock_test.kept;"
      "CREATE TABLE varnock_test.kept (id INT) ENGINE=InnoDB");
  const FetchResult result = fetch_rows(test::test_db_settings(), "INSERT INTO kept VALUES (1)");
  EXPECT_EQ(result.total, 0u);
  EXPECT_EQ(test::admin_query("SELECT COUNT(*) FROM varnock_test.kept")[0][0], "1");
}

TEST_F(QueryRunner, SeveralStatementsGiveTheFirstResultSet) {
  test::admin_sql(
      "DROP PROCEDURE IF EXISTS varnock_test.two_sets;"
      "CREATE PROCEDURE varnock_test.two_sets() BEGIN "
      "SELECT seq AS a FROM seq_1_to_3; SELECT 'x' AS b; END");
  const Json db = test::test_db_settings();

  FetchResult result = fetch_rows(db, "SET @x := 5; SELECT @x AS x; SELECT seq FROM seq_1_to_9");
  EXPECT_EQ(result.total, 1u);
  EXPECT_EQ(result.rows, (std::vector<Row>{{{"x", std::int64_t{5}}}}));

  result = fetch_rows(db,
                      "CREATE TEMPORARY TABLE t AS SELECT seq FROM seq_1_to_3;"
                      "SELECT * FROM t; DROP TEMPORARY TABLE t");
  EXPECT_EQ(result.total, 3u);

  result = fetch_rows(db, "CALL two_sets()");
  EXPECT_EQ(result.total, 3u);
  EXPECT_EQ(result.rows.at(0), (Row{{"a", std::uint64_t{1}}}));

  EXPECT_EQ(failure_of(db, "SELECT 1; SELEC 2").code(), 1064u);
}

TEST_F(QueryRunner, FailuresCarryTheClientsDescription) {
  struct Case {
    const char* name;
    const char* member;
    Json value;
    const char* sql;
    unsigned code;
    const char* text;
  };
  const Case cases[] = {
      {"wrong password", "password", "not-the-password", "SELECT 1", 1045, "Access denied"},
      {"unknown database", "database", "no_such_db", "SELECT 1", 1049, "Unknown database"},
      {"nothing listening", "port", 1, "SELECT 1", 2002, "Can't connect"},
      {"syntax error", nullptr, {}, "SELEC 1", 1064, "SQL syntax"},
      {"missing table", nullptr, {}, "SELECT * FROM no_such_table", 1146, "doesn't exist"},
      {"unreadable port", "port", "abc", "SELECT 1", 0, "port"},
  };
  for (const auto& c : cases) {
    Json db = test::test_db_settings();
    if (c.member) db[c.member] = c.value;
    const DbError failure = failure_of(db, c.sql);
    EXPECT_EQ(failure.code(), c.code) << c.name << ": " << failure.what();
    EXPECT_NE(std::string(failure.what()).find(c.text), std::string::npos)
        << c.name << ": " << failure.what();
    EXPECT_EQ(std::string(failure.what()).find("not-the-password"), std::string::npos);
  }
}

// The server's TLS files, as tests/support/mariadb-test-server made them.
std::string server_tls_file(const char* name) {
  return test::test_db_dir() + "/tls/" + name;
}

Json account(const char* user, const char* password) {
  Json db = test::test_db_settings();
  db["user"] = user;
  db["password"] = password;
  return db;
}

TEST_F(QueryRunner, SignsInToAnEd25519Account) {
  const FetchResult result =
      fetch_rows(account("varnock_ed25519", "varnock-ed25519-test"), "SELECT CURRENT_USER() AS u");
  EXPECT_EQ(std::get<std::string>(result.rows.at(0).at(0).second), "varnock_ed25519@127.0.0.1");
  EXPECT_EQ(failure_of(account("varnock_ed25519", "wrong"), "SELECT 1").code(), 1045u);
}

// A PAM account: the server asks for the password in clear ("dialog"), which goes out over TLS
// only; a spoofed server on a plain connection could ask the same.
TEST_F(QueryRunner, APasswordInClearOnlyOverTls) {
  if (test::admin_query("SELECT COUNT(*) FROM information_schema.PLUGINS WHERE PLUGIN_NAME = 'pam'")
          .at(0)
          .at(0) == "0") {
    test::admin_sql("INSTALL SONAME 'auth_pam'");
  }
  test::admin_sql(
      "CREATE USER IF NOT EXISTS 'varnock_pam'@'127.0.0.1' IDENTIFIED VIA pam USING "
      "'varnock-no-such-service'");
  Json pam = account("varnock_pam", "varnock-pam-test");
  const DbError plain = failure_of(pam, "SELECT 1");
  EXPECT_EQ(plain.code(), 5010u) << plain.what();  // CR_PLUGIN_NOT_ALLOWED
  EXPECT_NE(std::string(plain.what()).find("\"ssl\": true"), std::string::npos) << plain.what();
  EXPECT_EQ(std::string(plain.what()).find("varnock-pam-test"), std::string::npos) << plain.what();
  // Over TLS the password goes to the server, which finds no such PAM service and refuses it.
  pam["ssl"] = true;
  const DbError encrypted = failure_of(pam, "SELECT 1");
  EXPECT_EQ(encrypted.code(), 1045u) << encrypted.what();
}

TEST_F(QueryRunner, TlsOnlyWhenAskedAndTheServerCheckedAgainstANamedCa) {
  const char* cipher_sql = "SHOW SESSION STATUS LIKE 'Ssl_cipher'";
  // The session's cipher, or the failure's text.
  const auto cipher = [&](const Json& db) {
    try {
      return std::get<std::string>(fetch_rows(db, cipher_sql).rows.at(0).at(1).second);
    } catch (const DbError& failure) {
      return std::string("failed: ") + failure.what();
    }
  };
  // Off by default, as before: a plain account talks in the clear, a REQUIRE SSL one is refused.
  EXPECT_EQ(cipher(test::test_db_settings()), "");
  Json tls = account("varnock_tls", "varnock-tls-test");
  EXPECT_EQ(failure_of(tls, "SELECT 1").code(), 1045u);
  tls["ssl"] = false;
  EXPECT_EQ(failure_of(tls, "SELECT 1").code(), 1045u);

  tls["ssl"] = true;
  EXPECT_FALSE(cipher(tls).empty() || cipher(tls).starts_with("failed")) << cipher(tls);
#ifdef _WIN32
  if (test::running_under_wine()) {
    GTEST_SKIP() << "Wine's crypt32 refuses the chain engine that the connector's schannel code "
                    "builds for a named CA (CertCreateCertificateChainEngine: invalid parameter), "
                    "so the check against \"ssl_ca\" cannot run under Wine.";
  }
#endif
  tls["ssl_ca"] = server_tls_file("ca.pem");
  EXPECT_FALSE(cipher(tls).empty() || cipher(tls).starts_with("failed")) << cipher(tls);

  // A CA that did not sign the server's certificate (a server certificate is no CA).
  tls["ssl_ca"] = server_tls_file("server.pem");
  const DbError untrusted = failure_of(tls, "SELECT 1");
  EXPECT_NE(untrusted.code(), 1045u) << untrusted.what();
  EXPECT_NE(untrusted.code(), 0u) << untrusted.what();

  tls["ssl"] = "yes";
  const DbError not_a_flag = failure_of(tls, "SELECT 1");
  EXPECT_EQ(not_a_flag.code(), 0u);
  EXPECT_STREQ(not_a_flag.what(), "The database setting \"ssl\" must be true or false.");
}

TEST_F(QueryRunner, NoConnectionIsLeftOpenOnAnyPath) {
  const std::string user = "varnock_probe_leak";
  const Json db = probe_settings(user);
  ASSERT_EQ(connections_after_settling(user), 0u);

  const char* failing[] = {
      "SELEC 1",
      "SELECT * FROM no_such_table",
      // Fails while rows are being read: the subquery gives two rows from seq 101 on.
      "SELECT a.seq, (SELECT 1 FROM seq_1_to_2 WHERE a.seq > 100) AS s FROM seq_1_to_200 a",
      "SELECT 1; SELECT * FROM no_such_table",
  };
  for (const char* sql : failing) {
    EXPECT_THROW(fetch_rows(db, sql), DbError) << sql;
    EXPECT_EQ(connections_after_settling(user), 0u) << sql;
  }
  fetch_rows(db, "SELECT seq FROM seq_1_to_1000");
  EXPECT_EQ(connections_after_settling(user), 0u);

  {
    Json as_text = db;
    as_text["port"] = " " + std::to_string(test::test_db_port()) + " ";
    Connection connection = test_db_conn(as_text);
    ASSERT_TRUE(connection.is_open());
    Connection moved = std::move(connection);
    EXPECT_FALSE(connection.is_open());
    EXPECT_EQ(connections_of(user), 1u);
  }
  EXPECT_EQ(connections_after_settling(user), 0u);
}

TEST_F(QueryRunner, ConnectionLostDuringTheStatement) {
  const std::string user = "varnock_probe_kill";
  const Json db = probe_settings(user);
  std::string failure;
  std::thread run([&] {
    try {
      fetch_rows(db, "SELECT SLEEP(30)");
    } catch (const DbError& e) {
      failure = e.what();
    }
  });
  std::vector<std::vector<std::string>> ids;
  for (int i = 0; i < 200 && ids.empty(); ++i) {
    std::this_thread::sleep_for(20ms);
    ids = test::admin_query(
        "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT SLEEP%' AND USER = "
        "'" +
        user + "'");
  }
  EXPECT_FALSE(ids.empty()) << "the statement never started";
  if (!ids.empty()) test::admin_sql("KILL " + ids[0][0]);
  run.join();
  EXPECT_FALSE(failure.empty());
  EXPECT_EQ(connections_after_settling(user), 0u);
}

}  // namespace
}  // namespace varnock::connectors
