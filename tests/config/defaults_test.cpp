/*
 * Checks the default configuration and the shaping step that completes or repairs a partial one.
 * Shaping edits its argument in place and accepts either a Json value or a Document. Many tests
 * compare serialised text, so member order counts as much as the values. An optional flag tells
 * the caller whether shaping discarded input, and several tests check it beside the result.
 */
#include "config/defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/install_settings.h"

namespace varnock::config {
namespace {

std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The expected result of shaping an empty object. Its order is that in which shaping appends
// missing sections, with telegram_list last, whereas DEFAULT_CFG has it third. Callers compare
// dumps, so moving an assignment here makes them fail.
Json fully_defaulted() {
  Json expected = Json::object();
  expected["db"] = {{"host", "127.0.0.1"},
                    {"port", 3306},
                    {"user", "root"},
                    {"password", ""},
                    {"database", "hos"}};
  expected["telegram"] = {{"unit", ""}, {"bot_token", ""}, {"chat_id", ""}};
  expected["jobs"] = Json::array();
  expected["users"] = Json::array({fallback_account()});
  expected["telegram_list"] = Json::array();
  return expected;
}

TEST(DefaultCfg, HasTheMembersInOrderWithTheInitialAccount) {
  const Json& cfg = DEFAULT_CFG();
  EXPECT_EQ(keys_of(cfg),
            (std::vector<std::string>{"db", "telegram", "telegram_list", "jobs", "users"}));
  EXPECT_EQ(keys_of(cfg["db"]),
            (std::vector<std::string>{"host", "port", "user", "password", "database"}));
  EXPECT_EQ(cfg["db"]["port"], 3306);
  EXPECT_TRUE(cfg["db"]["port"].is_number_integer());
  EXPECT_EQ(keys_of(cfg["telegram"]), (std::vector<std::string>{"unit", "bot_token", "chat_id"}));
  ASSERT_EQ(cfg["users"].size(), 1u);
  EXPECT_EQ(cfg["users"][0]["username"], "tg");
  EXPECT_EQ(cfg["users"][0]["password"], std::string(initial_password()));
  EXPECT_FALSE(cfg.contains("__enc__"));
}

// Edits both the root members and the job list of a copy, then reads the defaults again, because a
// change leaking into them would affect every later user of the defaults.
TEST(DefaultCfg, CopiesAreIndependent) {
  Document copy(DEFAULT_CFG());
  copy.root()["users"].clear();
  copy.jobs().push_back(make_record({{"name", "x"}}));
  EXPECT_EQ(DEFAULT_CFG()["users"].size(), 1u);
  EXPECT_TRUE(Document(DEFAULT_CFG()).jobs().empty());
}

TEST(EnsureCfgShape, AnEmptyObjectIsFullyDefaultedInOrder) {
  Json cfg = Json::object();
  _ensure_cfg_shape(cfg);
  EXPECT_EQ(cfg.dump(), fully_defaulted().dump());
}

// A root of the wrong type is replaced as a whole and reported as dropped. The same inputs go
// through the Document overload, which must reach the same text.
TEST(EnsureCfgShape, ValuesThatAreNotObjectsGiveTheDefaultedDocument) {
  for (const Json& value : {Json::array({1, 2}), Json(5), Json(nullptr), Json("text")}) {
    Json cfg = value;
    bool dropped = false;
    _ensure_cfg_shape(cfg, &dropped);
    EXPECT_EQ(cfg.dump(), fully_defaulted().dump()) << value.dump();
    EXPECT_TRUE(dropped);

    Document doc(value);
    _ensure_cfg_shape(doc);
    EXPECT_EQ(doc.to_json().dump(), fully_defaulted().dump()) << value.dump();
  }
}

struct TelegramCase {
  const char* name;
  const char* input;     // the "telegram" object
  const char* expected;  // after shaping, member order counts
};

// An empty or absent chat_id takes the value of default_chat_id, whose key then disappears. If
// chat_id is still empty, chart_id is copied into it but stays. With default_chat_id "" and
// chart_id 42, the first key goes and chat_id ends up as 42, placed after chart_id. A filled
// chat_id wins over both, and both keys remain.
TEST(EnsureCfgShape, TelegramChatIdRules) {
  static const TelegramCase cases[] = {
      {"default_chat_id fills an empty chat_id and goes",
       R"({"chat_id": "", "default_chat_id": 77})", R"({"chat_id":77,"unit":"","bot_token":""})"},
      {"default_chat_id stays beside a chat_id", R"({"default_chat_id": 9, "chat_id": 7})",
       R"({"default_chat_id":9,"chat_id":7,"unit":"","bot_token":""})"},
      {"chart_id alone", R"({"chart_id": 42})",
       R"({"chart_id":42,"chat_id":42,"unit":"","bot_token":""})"},
      {"chart_id does not replace a chat_id", R"({"chat_id": 7, "chart_id": 42})",
       R"({"chat_id":7,"chart_id":42,"unit":"","bot_token":""})"},
      {"empty default_chat_id, then chart_id", R"({"default_chat_id": "", "chart_id": 42})",
       R"({"chart_id":42,"chat_id":42,"unit":"","bot_token":""})"},
      {"the text 0 is not empty", R"({"chat_id": "0", "chart_id": 42})",
       R"({"chat_id":"0","chart_id":42,"unit":"","bot_token":""})"},
      {"zero, false, null, [] and {} are empty", R"({"chat_id": 0, "default_chat_id": [1]})",
       R"({"chat_id":[1],"unit":"","bot_token":""})"},
      {"false chat_id", R"({"chat_id": false, "chart_id": "c"})",
       R"({"chat_id":"c","chart_id":"c","unit":"","bot_token":""})"},
      {"empty object chat_id", R"({"chat_id": {}, "chart_id": "c"})",
       R"({"chat_id":"c","chart_id":"c","unit":"","bot_token":""})"},
      {"0.0 is empty", R"({"chat_id": 0.0, "chart_id": "c"})",
       R"({"chat_id":"c","chart_id":"c","unit":"","bot_token":""})"},
      {"null default_chat_id moves over", R"({"default_chat_id": null})",
       R"({"chat_id":null,"unit":"","bot_token":""})"},
      {"other members stay", R"({"x": 1, "unit": "U"})",
       R"({"x":1,"unit":"U","bot_token":"","chat_id":""})"},
  };
  for (const auto& c : cases) {
    Json cfg = {{"telegram", Json::parse(c.input)}};
    _ensure_cfg_shape(cfg);
    // Parsing and dumping the expected text evens out its spacing while keeping its member order.
    EXPECT_EQ(cfg["telegram"].dump(), Json::parse(c.expected).dump()) << c.name;
    // A second pass meets the alias keys that the first one left behind, and they must not change
    // chat_id again.
    Json again = cfg;
    _ensure_cfg_shape(again);
    EXPECT_EQ(again.dump(), cfg.dump()) << "not idempotent: " << c.name;
  }
}

// Presence decides, not value: the null port and empty user survive, while host, password and
// database are appended behind the unknown member.
TEST(EnsureCfgShape, DbMembersAreAddedWhenAbsentOnly) {
  Json cfg = {{"db", {{"port", nullptr}, {"user", ""}, {"extra", "kept"}}}};
  _ensure_cfg_shape(cfg);
  EXPECT_EQ(
      cfg["db"].dump(),
      R"({"port":null,"user":"","extra":"kept","host":"127.0.0.1","password":"","database":"hos"})");
}

// Object entries are rebuilt with unit, bot_token and chat_id in that order, so "note" is lost.
// Entries that aren't objects vanish, which leaves one of the three.
TEST(EnsureCfgShape, UnitEntriesAreRebuilt) {
  Json cfg = {
      {"telegram_list", Json::array({1, "text", {{"chat_id", 5}, {"unit", "A"}, {"note", "n"}}})}};
  bool dropped = false;
  _ensure_cfg_shape(cfg, &dropped);
  EXPECT_EQ(cfg["telegram_list"].dump(), R"([{"unit":"A","bot_token":"","chat_id":5}])");
  EXPECT_TRUE(dropped);

  // A null unit counts as present and is kept. The flag is still true from the previous call, so
  // the false below proves that shaping resets it.
  Json nulls = {{"telegram_list", Json::array({{{"unit", nullptr}}})}};
  _ensure_cfg_shape(nulls, &dropped);
  EXPECT_EQ(nulls["telegram_list"].dump(), R"([{"unit":null,"bot_token":"","chat_id":""}])");
  EXPECT_FALSE(dropped);

  Json text = {{"telegram_list", "oops"}};
  _ensure_cfg_shape(text, &dropped);
  EXPECT_EQ(text["telegram_list"], Json::array());
  EXPECT_TRUE(dropped);
}

// Only a non-empty array escapes the fallback account. Its entries aren't checked, so the number 1
// and a user without a password both stay.
TEST(EnsureCfgShape, UsersRule) {
  const Json fallback = Json::array({fallback_account()});
  for (const char* users : {R"([])", R"({"username": "a"})", R"("text")", R"(null)"}) {
    Json cfg = {{"users", Json::parse(users)}};
    _ensure_cfg_shape(cfg);
    EXPECT_EQ(cfg["users"], fallback) << users;
  }
  Json odd = {{"users", Json::array({1, {{"username", "x"}}})}};
  _ensure_cfg_shape(odd);
  EXPECT_EQ(odd["users"].dump(), R"([1,{"username":"x"}])");
}

// A section of the wrong type is overwritten under its existing key, so db, telegram and jobs keep
// their places around "x". The absent users and telegram_list go to the end.
TEST(EnsureCfgShape, WrongTypedSectionsAreReplacedInTheirPlace) {
  Json cfg = Json::parse(R"({"db": ["a"], "x": 1, "telegram": "t", "jobs": "not a list"})");
  bool dropped = false;
  _ensure_cfg_shape(cfg, &dropped);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(keys_of(cfg),
            (std::vector<std::string>{"db", "x", "telegram", "jobs", "users", "telegram_list"}));
  EXPECT_EQ(cfg["db"]["host"], "127.0.0.1");
  EXPECT_EQ(cfg["telegram"]["chat_id"], "");
  EXPECT_EQ(cfg["jobs"], Json::array());
}

TEST(EnsureCfgShape, AJobsThatIsNotAnArrayBecomesAnEmptyListAndKeepsAddedJobs) {
  for (const char* jobs : {"null", "{}", "\"x\"", "7"}) {
    Document doc(Json::parse(std::string(R"({"jobs": )") + jobs + R"(, "x": 1})"));
    ASSERT_FALSE(doc.has_jobs_array()) << jobs;
    // Added before shaping on purpose: replacing the unusable member must not lose a record
    // already in the list.
    doc.jobs().push_back(make_record({{"name", "added"}}));  // as the job editor adds one
    bool dropped = false;
    _ensure_cfg_shape(doc, &dropped);
    EXPECT_TRUE(dropped) << jobs;
    EXPECT_EQ(keys_of(doc.root()).front(), "jobs") << jobs;
    EXPECT_EQ(doc.to_json()["jobs"].dump(), R"([{"name":"added"}])") << jobs;
  }
}

TEST(EnsureCfgShape, UnknownMembersStayInTheirPlace) {
  Json cfg = Json::parse(R"({"x": 1, "users": [{"username": "u", "password": "p", "k": 2}]})");
  // Starts as true so that the check below shows it being cleared. Filling in missing sections
  // doesn't count as dropping.
  bool dropped = true;
  _ensure_cfg_shape(cfg, &dropped);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(keys_of(cfg).front(), "x");
  EXPECT_EQ(cfg["users"][0]["k"], 2);
}

// The element 7 isn't an object but still counts as a record, so the size stays 2 and it is
// written back unchanged. Unit entries, by contrast, are filtered.
TEST(EnsureCfgShape, ADocumentKeepsItsRecordsAndReturnsItself) {
  Document doc(Json::parse(R"({"jobs": [{"name": "a"}, 7], "users": []})"));
  // Copied before shaping, to compare with the record found afterwards.
  const JobRecord first = doc.jobs()[0];
  Document& same = _ensure_cfg_shape(doc);
  EXPECT_EQ(&same, &doc);
  ASSERT_EQ(doc.jobs().size(), 2u);
  EXPECT_EQ(doc.jobs()[0], first);
  EXPECT_EQ(doc.to_json()["jobs"].dump(), R"([{"name":"a"},7])");
  EXPECT_EQ(doc.root()["users"][0]["username"], "admin");

  Document without_jobs(Json::object());
  _ensure_cfg_shape(without_jobs);
  EXPECT_TRUE(without_jobs.has_jobs_array());
  EXPECT_EQ(without_jobs.to_json().dump(), fully_defaulted().dump());
}

}  // namespace
}  // namespace varnock::config
