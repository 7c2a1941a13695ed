#include "util/whole_number.h"

#include <gtest/gtest.h>

namespace varnock::util {
namespace {

TEST(ParseWholeNumber, AcceptsBlanksSignDigitsOfAnyScriptAndSingleUnderscores) {
  struct Case {
    const char* input;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"8", 8},
      {"008", 8},
      {" 8 ", 8},
      {"+8", 8},
      {"-0", 0},
      {"-12", -12},
      {"0_8", 8},
      {"3_306", 3306},
      {"๐๘", 8},                  // Thai digits
      {"\u0663\u0663\u0660\u0666", 3306},  // Arabic-Indic digits
      {"\u00a08\u3000", 8},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"- 8", std::nullopt},
      {"8h", std::nullopt},
      {"3306.0", std::nullopt},
      {"_8", std::nullopt},
      {"8_", std::nullopt},
      {"8__0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"\u00b2", std::nullopt},  // superscript two is a digit but not a decimal digit
  };
  for (const auto& c : cases) EXPECT_EQ(parse_whole_number(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace varnock::util
