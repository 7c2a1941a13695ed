#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "connectors/column_names.h"
#include "connectors/db_settings.h"
#include "connectors/errors.h"

namespace varnock::connectors {
namespace {

using Json = nlohmann::ordered_json;

Json settings_with_port(Json port) {
  return Json{{"host", "db.example"},
              {"port", std::move(port)},
              {"user", "u"},
              {"password", "p"},
              {"database", "hos"}};
}

TEST(DbSettings, PortIsANumberOrATextHoldingAWholeNumber) {
  struct Case {
    Json port;
    std::optional<unsigned> expected;  // nothing: fails before connecting
  };
  const Case cases[] = {
      {3306, 3306},
      {"3306", 3306},
      {" 3306\t", 3306},
      {"+3306", 3306},
      {"3_306", 3306},
      {"๓๓๐๖", 3306},  // Thai digits
      {3306.9, 3306},
      {65535, 65535},
      {"abc", std::nullopt},
      {"3306.0", std::nullopt},
      {"33__06", std::nullopt},
      {"", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {Json::array({3306}), std::nullopt},
      {0, std::nullopt},  // the client would take 0 for its default port
      {-3306, std::nullopt},
      {65536, std::nullopt},
      {"99999999999999999999", std::nullopt},
      {1e300, std::nullopt},
  };
  for (const auto& c : cases) {
    const Json db = settings_with_port(c.port);
    if (c.expected) {
      EXPECT_EQ(read_db_settings(db).port, *c.expected) << c.port.dump();
    } else {
      try {
        read_db_settings(db);
        ADD_FAILURE() << c.port.dump() << " was accepted";
      } catch (const DbError& failure) {
        EXPECT_EQ(failure.code(), 0u);
        EXPECT_NE(std::string(failure.what()).find("port"), std::string::npos);
      }
    }
  }
}

TEST(DbSettings, EveryMemberIsRequiredAndTextStaysUnchanged) {
  const Json db = settings_with_port(3306);
  const DbSettings read = read_db_settings(db);
  EXPECT_EQ(read.host, "db.example");
  EXPECT_EQ(read.user, "u");
  EXPECT_EQ(read.password, "p");
  EXPECT_EQ(read.database, "hos");

  for (const char* name : {"host", "port", "user", "password", "database"}) {
    Json without = db;
    without.erase(name);
    EXPECT_THROW(read_db_settings(without), DbError) << name;
    Json wrong_type = db;
    wrong_type[name] = Json::object();
    EXPECT_THROW(read_db_settings(wrong_type), DbError) << name;
  }
  EXPECT_THROW(read_db_settings(Json::array()), DbError);
  Json no_user = db;
  no_user["user"] = "";  // the client would log in as the operating system's user
  EXPECT_THROW(read_db_settings(no_user), DbError);
}

TEST(ColumnNames, DuplicatesGetTheFirstFreeNumber) {
  using Names = std::vector<std::string>;
  const std::pair<Names, Names> cases[] = {
      {{"id", "name"}, {"id", "name"}},
      {{"id", "id", "id"}, {"id", "id_2", "id_3"}},
      {{"id", "id", "id_2"}, {"id", "id_3", "id_2"}},
      {{"id_2", "id", "id"}, {"id_2", "id", "id_3"}},
      {{"", ""}, {"", "_2"}},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(unique_column_names(given), expected);
}

}  // namespace
}  // namespace varnock::connectors
