// Plain and quoted text forms of every value kind.
#include <gtest/gtest.h>

#include <limits>

#include "jobs/render_message.h"

namespace varnock::jobs {
namespace {

// The quoted form puts strings, dates and times in single quotes and bytes in b'...', while
// numbers look the same in both. Decimals keep their trailing zero, but the double 123.0 becomes
// 123. Microseconds appear as six digits only when they are not zero. Bytes that read as text are
// shown as text, others as 0x and upper-case hex.
TEST(ValueText, PlainAndQuotedForms) {
  const struct {
    Value value;
    const char* text;
    const char* repr;
  } cases[] = {
      {Null{}, "NULL", "None"},
      {std::string("สมชาย"), "สมชาย", "'สมชาย'"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808", "-9223372036854775808"},
      {std::uint64_t{18446744073709551615u}, "18446744073709551615", "18446744073709551615"},
      {Decimal{"-12.340"}, "-12.340", "-12.340"},
      {123.0, "123", "123"},
      {0.1, "0.1", "0.1"},
      {-0.0, "-0", "-0"},
      {1e16, "1e+16", "1e+16"},
      {1.5e-7, "1.5e-07", "1.5e-07"},
      {0.0001, "0.0001", "0.0001"},
      {123456789012345.6, "123456789012345.6", "123456789012345.6"},
      {Date{2024, 3, 5}, "2024-03-05", "'2024-03-05'"},
      {Date{5, 1, 2}, "0005-01-02", "'0005-01-02'"},
      {DateTime{Date{2024, 3, 5}, 8, 7, 9, 0}, "2024-03-05 08:07:09", "'2024-03-05 08:07:09'"},
      {DateTime{Date{2024, 3, 5}, 8, 7, 9, 500000}, "2024-03-05 08:07:09.500000",
       "'2024-03-05 08:07:09.500000'"},
      {Time{false, 8, 30, 0, 0}, "08:30:00", "'08:30:00'"},
      {Time{true, 838, 59, 59, 0}, "-838:59:59", "'-838:59:59'"},
      {Time{true, 0, 0, 1, 500000}, "-00:00:01.500000", "'-00:00:01.500000'"},
      {Bytes{"hello ก"}, "hello ก", "b'hello \\xe0\\xb8\\x81'"},
      {Bytes{std::string("\x02\x01", 2)}, "0x0201", "b'\\x02\\x01'"},
      {Bytes{"\xff"}, "0xFF", "b'\\xff'"},
      {Bytes{""}, "", "b''"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_text(c.value), c.text) << c.text;
    // Labelled with the plain text too, so both failures of a case carry the same name.
    EXPECT_EQ(value_repr(c.value), c.repr) << c.text;
  }
}

}  // namespace
}  // namespace varnock::jobs
