/*
 * Pins down how an alert target is read from the configuration. Each table row is placed in a
 * fresh root beside a complete "telegram" section and a list of units. It is then resolved twice,
 * from the plain JSON and through a config::Document, and both readings must agree. A second test
 * fixes which JSON values switch on the retrying of failed runs.
 */
#include "jobs/alert_target.h"

#include <gtest/gtest.h>

#include <optional>

#include "config/failure_settings.h"

namespace varnock::jobs {
namespace {

using config::Json;

TEST(AlertTarget, OwnValuesFirstThenTheNamedUnitAndNothingWithoutBoth) {
  // "ER" is listed twice so that a result of "er-token" shows the first match winning. The entry
  // with a blank unit is a complete target, so picking it for an empty name would be noticed.
  const Json units = Json::parse(R"([
      {"unit": "ER", "bot_token": "er-token", "chat_id": "-1"},
      {"unit": "", "bot_token": "blank-token", "chat_id": "-2"},
      {"unit": "NoChat", "bot_token": "nc-token", "chat_id": ""},
      {"unit": "ER", "bot_token": "second-er", "chat_id": "-3"}])");
  struct Case {
    const char* what;
    Json alert;  // null: no "alert_target" member
    std::optional<AlertTarget> expected;
  };
  // Token and chat id are settled separately: with unit "ER" and own chat id "-100" the result is
  // "er-token" with "-100".
  const Case cases[] = {
      {"absent: no alerts", Json(), std::nullopt},
      {"not an object", Json("enc$+w=="), std::nullopt},
      {"an empty object", Json::object(), std::nullopt},
      {"a unit alone",
       {{"unit", "ER"}, {"bot_token", ""}, {"chat_id", ""}},
       AlertTarget{"er-token", "-1", "ER"}},
      {"own token and chat id",
       {{"unit", ""}, {"bot_token", "own"}, {"chat_id", "-100"}},
       AlertTarget{"own", "-100", ""}},
      {"own chat id, the unit's token",
       {{"unit", "ER"}, {"chat_id", "-100"}},
       AlertTarget{"er-token", "-100", "ER"}},
      {"a unit no longer listed", {{"unit", "Gone"}}, std::nullopt},
      {"a unit without a chat id", {{"unit", "NoChat"}}, std::nullopt},
      {"an empty unit names no entry", {{"unit", ""}, {"bot_token", "own"}}, std::nullopt},
      {"a chat id written as a number",
       {{"bot_token", "own"}, {"chat_id", -1001}},
       AlertTarget{"own", "-1001", ""}},
      {"names are matched exactly", {{"unit", "er"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The "telegram" section is itself complete, so each expected nullopt also shows that alerts
    // don't fall back to it.
    Json root = {{"telegram", {{"unit", "ER"}, {"bot_token", "default"}, {"chat_id", "9"}}},
                 {"telegram_list", units}};
    if (!c.alert.is_null()) root[config::ALERT_TARGET] = c.alert;
    EXPECT_EQ(alert_target(root), c.expected) << c.what;
    EXPECT_EQ(alert_target(config::Document(root)), c.expected) << c.what;
  }
}

TEST(AlertTarget, RetriesAreOnOnlyForJsonTrue) {
  const struct {
    Json value;
    bool on;
  } cases[] = {{true, true}, {false, false}, {1, false}, {"true", false}, {nullptr, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(config::retry_failed_runs(Json{{config::RETRY_FAILED_RUNS, c.value}}), c.on)
        << c.value.dump();
  }
  EXPECT_FALSE(config::retry_failed_runs(config::Document()));
  // A root that is an array has no members to look up and must read as off, even with true inside.
  EXPECT_FALSE(config::retry_failed_runs(Json::array({true})));
}

}  // namespace
}  // namespace varnock::jobs
