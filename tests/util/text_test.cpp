#include "util/text.h"

#include <gtest/gtest.h>

namespace varnock::util {
namespace {

TEST(Trim, RemovesExactlyTheWhiteSpaceSet) {
  struct Case {
    const char* input;
    const char* expected;
  };
  static constexpr Case cases[] = {
      {"", ""},
      {"  \t\n", ""},
      {" a b ", "a b"},
      {"\u00a0\u3000x\u2028\u2029", "x"},
      {"\x1c\x1f" "x\x0b\x0c", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is not white space
      {"\u2000\u200ax\u202f\u205f\u1680", "x"},
      {"\u0085x\r\n", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.input), c.expected) << c.input;
}

TEST(SplitLines, CutsAtEverySeparatorAndDropsTheFinalBreak) {
  struct Case {
    const char* input;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\x0b" "b\x0c" "c\x1c" "d\x1d" "e\x1e" "f", {"a", "b", "c", "d", "e", "f"}},
      {"a\u0085b\u2028c\u2029d", {"a", "b", "c", "d"}},
      {"a\x1f" "b", {"a\x1f" "b"}},  // U+001F is white space but no line separator
  };
  for (const auto& c : cases) EXPECT_EQ(split_lines(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace varnock::util
