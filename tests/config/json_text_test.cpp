#include "config/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "config_test_support.h"

namespace varnock::config {
namespace {

TEST(JsonText, WritesTheFileFormat) {
  const Json doc = Json::parse(
      R"({"db": {"port": 3306, "user": "enc$+w=="}, "jobs": [], "t": {}, "th": "สวัสดี 📊",
          "esc": "a\"b\\c\n\t\u0001/\u007f", "list": [1, true, null, 2.5], "z": -0})");
  const std::string expected =
      "{\n"
      "  \"db\": {\n"
      "    \"port\": 3306,\n"
      "    \"user\": \"enc$+w==\"\n"
      "  },\n"
      "  \"jobs\": [],\n"
      "  \"t\": {},\n"
      "  \"th\": \"สวัสดี 📊\",\n"
      "  \"esc\": \"a\\\"b\\\\c\\n\\t\\u0001/\x7f\",\n"
      "  \"list\": [\n"
      "    1,\n"
      "    true,\n"
      "    null,\n"
      "    2.5\n"
      "  ],\n"
      "  \"z\": 0\n"
      "}";
  EXPECT_EQ(dump_config_text(doc), testing::platform_lines(expected));
}

TEST(JsonText, ReadsWhatItWrites) {
  const Json doc = Json::parse(R"({"b": 1, "a": [{"y": "ไทย", "x": 18446744073709551615}]})");
  const auto back = parse_config_text(dump_config_text(doc));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->dump(), doc.dump());  // member order included
}

TEST(JsonText, ReadsCrLfLineEnds) {
  const auto doc = parse_config_text("{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    \"x\"\r\n  ]\r\n}");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->dump(), R"({"a":1,"b":["x"]})");
}

TEST(JsonText, DuplicateMembersKeepTheFirstPlaceAndTheLastValue) {
  const auto doc = parse_config_text(R"({"a": 1, "b": 2, "a": 3})");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->dump(), R"({"a":3,"b":2})");
}

TEST(JsonText, ManyMembersKeepTheirOrderAndDuplicatesTheirFirstPlace) {
  // Objects on both sides of the size at which names get an index, duplicates before and after it.
  for (int members : {5, 16, 17, 300}) {
    std::string text = "{\"outer\": 0";
    for (int i = 0; i < members; ++i)
      text += ", \"m" + std::to_string(i) + "\": " + std::to_string(i);
    for (int i : {0, 3, members / 2, members - 1})
      text += ", \"m" + std::to_string(i) + "\": {\"again\": " + std::to_string(i) + "}";
    text += ", \"outer\": [" + text + "}]}";
    const auto doc = parse_config_text(text);
    ASSERT_TRUE(doc.has_value()) << members;
    // nlohmann's own reader, with its search per member, is the reference for both rules.
    EXPECT_EQ(doc->dump(), Json::parse(text).dump()) << members;
    EXPECT_EQ(doc->size(), static_cast<std::size_t>(members) + 1) << members;
    EXPECT_EQ(doc->begin().key(), "outer") << members;
  }
}

TEST(JsonText, AcceptsTopLevelValuesOfAnyType) {
  for (const char* text : {"[1, 2]", "5", "null", "\"x\"", " {} "})
    EXPECT_TRUE(parse_config_text(text).has_value()) << text;
}

struct DamagedCase {
  const char* name;
  std::string bytes;
};

TEST(JsonText, RefusesDamagedText) {
  const DamagedCase cases[] = {
      {"empty", ""},
      {"only blanks", "  \n"},
      {"broken", R"({"a": )"},
      {"trailing text", R"({"a": 1} x)"},
      {"byte-order mark", "\xEF\xBB\xBF{}"},
      {"NUL and text after valid JSON", std::string("{\"a\": 1}\0{\"b\": x", 16)},
      {"NUL after valid JSON", std::string("{}\0", 3)},
      {"invalid UTF-8 in a string", "{\"a\": \"\xff\"}"},
      {"overlong UTF-8", "{\"a\": \"\xC0\xAF\"}"},
      {"encoded surrogate", "{\"a\": \"\xED\xA0\x80\"}"},
      {"lone high surrogate escape", R"({"a": "\ud800"})"},
      {"lone low surrogate escape", R"({"a": "\udc00x"})"},
      {"NaN", R"({"a": NaN})"},
      {"comment", "{\"a\": 1 /* c */}"},
      {"control character in a string", "{\"a\": \"\x01\"}"},
      {"number overflowing a double", R"({"a": 1e400})"},
      {"whole number beyond 64 bits", R"({"port": 123456789012345678901234567890})"},
      {"negative whole number beyond 64 bits", R"([-9223372036854775809])"},
      {"nested too deeply",
       std::string(MAX_JSON_DEPTH + 1, '[') + std::string(MAX_JSON_DEPTH + 1, ']')},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(parse_config_text(c.bytes, &why).has_value()) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(JsonText, AcceptsNestingUpToTheBound) {
  const std::string text = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
  const auto doc = parse_config_text(text);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(nesting_depth(*doc), MAX_JSON_DEPTH);
  const auto back = parse_config_text(dump_config_text(*doc));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(nesting_depth(*back), MAX_JSON_DEPTH);
}

TEST(JsonText, SurvivesAHundredThousandLevels) {
  for (const std::string& open : {std::string("["), std::string("{\"a\":")}) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += open;
    text += "1";
    text += std::string(100000, open == "[" ? ']' : '}');
    std::string why;
    EXPECT_FALSE(parse_config_text(text, &why).has_value());
    EXPECT_NE(why.find("nested"), std::string::npos) << why;
  }
}

TEST(JsonText, RefusesToWriteADocumentNestedTooDeeply) {
  Json deep = 1;
  for (std::size_t i = 0; i <= MAX_JSON_DEPTH; ++i) deep = Json::array({std::move(deep)});
  EXPECT_THROW(dump_config_text(deep), std::runtime_error);
}

TEST(JsonText, RefusesToWriteInvalidUtf8) {
  EXPECT_THROW(dump_config_text(Json{{"a", "\xff"}}), Json::type_error);
}

TEST(JsonText, MeasuresNesting) {
  EXPECT_EQ(nesting_depth(Json(1)), 0u);
  EXPECT_EQ(nesting_depth(Json::array()), 1u);
  EXPECT_EQ(nesting_depth(Json::parse(R"({"a": [1, {"b": []}], "c": {}})")), 4u);
}

TEST(JsonText, ComparesIgnoringMemberOrder) {
  EXPECT_TRUE(
      same_ignoring_member_order(Json::parse(R"({"a": 1, "b": {"x": [1, {"p": 1, "q": 2}]}})"),
                                 Json::parse(R"({"b": {"x": [1, {"q": 2, "p": 1}]}, "a": 1})")));
  EXPECT_FALSE(same_ignoring_member_order(Json::parse("[1, 2]"), Json::parse("[2, 1]")));
  EXPECT_FALSE(
      same_ignoring_member_order(Json::parse(R"({"a": 1})"), Json::parse(R"({"a": 1, "b": 2})")));
  EXPECT_FALSE(same_ignoring_member_order(Json::parse(R"({"a": 1})"), Json::parse(R"({"b": 1})")));
  Json forward = Json::object();
  Json backward = Json::object();
  for (int i = 0; i < 100; ++i) {
    forward["m" + std::to_string(i)] = i;
    backward["m" + std::to_string(99 - i)] = 99 - i;
  }
  EXPECT_TRUE(same_ignoring_member_order(forward, backward));
  backward["m7"] = 0;
  EXPECT_FALSE(same_ignoring_member_order(forward, backward));
  backward.erase("m7");
  backward["n7"] = 7;
  EXPECT_FALSE(same_ignoring_member_order(forward, backward));
  EXPECT_TRUE(same_ignoring_member_order(Json(1), Json(1.0)));
  EXPECT_FALSE(same_ignoring_member_order(Json("1"), Json(1)));
}

}  // namespace
}  // namespace varnock::config
