#include "util/utf8.h"

#include <gtest/gtest.h>

namespace varnock::util {
namespace {

TEST(Utf8, CountsCodePointsNotBytes) {
  EXPECT_EQ(count_code_points(""), 0u);
  EXPECT_EQ(count_code_points("abc"), 3u);
  EXPECT_EQ(count_code_points("ที่"), 3u);  // base, vowel and tone mark
  EXPECT_EQ(count_code_points("📊"), 1u);
  EXPECT_EQ(count_code_points("\xff" "a"), 2u);
}

TEST(Utf8, RoundTripsAndRejectsInvalidSequences) {
  const std::string text = "a ก 📊 \u00e9";
  EXPECT_EQ(encode_utf8(decode_utf8(text)), text);
  EXPECT_TRUE(is_valid_utf8(text));
  for (const char* bad : {"\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\x80", "\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
  EXPECT_EQ(sanitize_utf8_dropping_invalid("a\xff" "b\xed\xa0\x80" "c"), "abc");
  EXPECT_EQ(decode_utf8("a\xff"), U"a\uFFFD");
}

}  // namespace
}  // namespace varnock::util
