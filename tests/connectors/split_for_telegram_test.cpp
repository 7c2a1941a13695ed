#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connectors/telegram.h"
#include "util/utf8.h"

namespace varnock::connectors {
namespace {

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

struct SplitCase {
  const char* name;
  std::string text;
  std::size_t limit;
  std::vector<std::string> chunks;
};

TEST(SplitForTelegram, CutsAtLinesAndLongLinesIntoPieces) {
  const std::string a3 = "aaa", b3 = "bbb", c3 = "ccc", d3 = "ddd";
  const std::string long25 = repeat("x", 10) + repeat("y", 10) + repeat("z", 5);
  const SplitCase cases[] = {
      {"empty text", "", 10, {""}},
      {"9 characters", repeat("a", 9), 10, {repeat("a", 9)}},
      {"10 characters", repeat("a", 10), 10, {repeat("a", 10)}},
      {"21 characters", repeat("a", 21), 10, {repeat("a", 10), repeat("a", 10), "a"}},
      {"three lines of 4", "1111\n2222\n3333", 10, {"1111\n2222", "3333"}},
      {"long line between short ones",
       a3 + "\n" + b3 + "\n" + long25 + "\n" + c3 + "\n" + d3,
       10,
       {a3 + "\n" + b3, repeat("x", 10), repeat("y", 10), repeat("z", 5), c3 + "\n" + d3}},
      {"CR LF becomes LF", "ab\r\ncd\r\nef", 10, {"ab\ncd\nef"}},
      {"every separator becomes LF",
       "a\rb\vc\fd\x1c"
       "e\x1d"
       "f\x1eg\xc2\x85h\xe2\x80\xa8i\xe2\x80\xa9j",
       100,
       {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj"}},
      {"two final breaks leave one LF", "ab\n\n", 10, {"ab\n"}},
      {"one final break is dropped", "ab\n", 10, {"ab"}},
      {"empty lines stay, also at a chunk's edge", "\n1234\n\n5678\n\n", 7, {"\n1234\n", "5678\n"}},
      {"a line alone is a chunk of one line", "\n", 10, {""}},
      {"code points, not bytes",
       repeat("ก", 9) + "\n" + repeat("ข", 9),
       10,
       {repeat("ก", 9), repeat("ข", 9)}},
      {"cut inside a long line on code points",
       repeat("กั", 6),
       5,
       {repeat("กั", 2) + "ก", "ั" + repeat("กั", 2), "กั"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_split_for_telegram(c.text, c.limit), c.chunks) << c.name;
  }
}

TEST(SplitForTelegram, DefaultLimitKeepsA3900CharacterLineWhole) {
  const std::string line = repeat("ท", SAFE_LIMIT);
  const auto chunks = _split_for_telegram(line);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(util::count_code_points(chunks[0]), SAFE_LIMIT);

  // Whole-line chunks stay below the limit: 3899 characters at most.
  const std::string lines = repeat(repeat("x", 99) + "\n", 100);
  for (const auto& chunk : _split_for_telegram(lines)) {
    EXPECT_LE(util::count_code_points(chunk), SAFE_LIMIT - 1);
  }
  EXPECT_LT(SAFE_LIMIT, TELEGRAM_HARD_LIMIT);
}

}  // namespace
}  // namespace varnock::connectors
