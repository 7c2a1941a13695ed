// Placeholders: braces, fields and accessors, conversions, nested specs and date patterns.
// Expected texts come from python3's str.format on the same row, except where a comment says
// otherwise.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "jobs/render_message.h"

namespace varnock::jobs {
namespace {

constexpr std::nullopt_t FAILS = std::nullopt;

const Row& sample_row() {
  static const Row row{
      {"id", std::int64_t{7}},
      {"name", std::string("สมชาย")},
      {"amount", Decimal{"1234.50"}},
      {"ratio", 0.125},
      {"d", Date{2024, 3, 5}},
      {"dt", DateTime{Date{2024, 3, 5}, 8, 7, 9, 120}},
      {"w", std::int64_t{8}},
      {"note", Null{}},
      {"q", std::string("it's \"x\"\n")},
      {"a b", std::string("sp")},
      {"ไทย", std::int64_t{-5}},
      {"align", std::string(">")},
      {"t", Time{true, 1, 2, 3, 0}},
      {"raw", Bytes{std::string("\x00\xff", 2)}},
      {"a.b", std::int64_t{1}},
      {"0", std::int64_t{2}},
  };
  return row;
}

struct BodyCase {
  std::string_view body;
  std::optional<std::string_view> expected;  // FAILS: the line is the row dump
};

std::string row_dump(const Row& row) {
  const auto dump = _render_message("\n{", Rows{row});  // a lone brace fails every row
  return dump.value_or("");
}

template <std::size_t N>
void check(const BodyCase (&cases)[N], const Row& row = sample_row()) {
  const std::string dump = row_dump(row);
  for (const auto& c : cases) {
    const auto text = _render_message("\n" + std::string(c.body), Rows{row});
    ASSERT_TRUE(text.has_value());
    if (c.expected) {
      EXPECT_EQ(*text, *c.expected) << c.body;
    } else {
      EXPECT_EQ(*text, dump) << c.body;
    }
  }
}

TEST(Placeholders, BracesAndLiteralText) {
  const BodyCase cases[] = {
      {"{{x}}", "{x}"}, {"a }} b {{", "a } b {"}, {"{{{id}}}", "{7}"}, {"{", FAILS},
      {"}", FAILS},     {"x } y", FAILS},         {"{id", FAILS},      {"{id:>5", FAILS},
      {"{id!r", FAILS}, {"{id!", FAILS},          {"{ {id}", FAILS},   {"{id}}", FAILS},
  };
  check(cases);
}

TEST(Placeholders, FieldNames) {
  const BodyCase cases[] = {
      {"{a b}|{ไทย}", "sp|-5"}, {"{note}", ""},  // NULL fills as the empty text
      {"{Id}", FAILS},          {"{missing}", FAILS}, {"{}", FAILS},
      {"{0}", FAILS},  // positional, though a column is named "0"
      {"{๐}", FAILS},           {"{a.b}", FAILS},     {"{id}{}", FAILS},
  };
  check(cases);
}

TEST(Placeholders, Accessors) {
  // The parts offered are our choice; python's datetime has the same names.
  const BodyCase cases[] = {
      {"{d.year}-{d.month}-{d.day}", "2024-3-5"},
      {"{dt.hour}:{dt.minute}:{dt.second}.{dt.microsecond}", "8:7:9.120"},
      {"{dt.year:05}", "02024"},
      {"{t.hour}|{t.minute}|{t.second}", "1|2|3"},  // a time's parts are magnitudes
      {"{name[0]}{name[4]}", "สย"},
      {"{name[๑]}", "ม"},
      {"{raw[1]}", "255"},  // a byte is a whole number
      {"{name[5]}", FAILS},
      {"{name[-1]}", FAILS},
      {"{name[x]}", FAILS},
      {"{name[]}", FAILS},
      {"{name[0}", FAILS},
      {"{name[0]x}", FAILS},
      {"{d.}", FAILS},
      {"{d.hour}", FAILS},
      {"{id.real}", FAILS},
      {"{name.upper}", FAILS},
      {"{note[0]}", FAILS},  // the empty text has no characters
      {"{name[99999999999999999999999]}", FAILS},
  };
  check(cases);
}

TEST(Placeholders, Conversions) {
  const BodyCase cases[] = {
      {"{name!s}|{name!r}|{name!a}", "สมชาย|'สมชาย'|'\\u0e2a\\u0e21\\u0e0a\\u0e32\\u0e22'"},
      {"{q!r}", "'it\\'s \"x\"\\n'"},
      {"{a b!r:>6}", "  'sp'"},
      {"{id!s:>4}", "   7"},
      {"{id!s:d}", FAILS},  // after a conversion the value is text
      {"{note!r}", "''"},
      {"{name!x}", FAILS},
      {"{name!rr}", FAILS},
      {"{name!}", FAILS},
      // Quoted forms of the other kinds are our choice.
      {"{amount!r}|{ratio!r}|{d!r}|{dt!a}",
       "1234.50|0.125|'2024-03-05'|'2024-03-05 08:07:09.000120'"},
      {"{t!r}|{raw!r}|{raw!s}", "'-01:02:03'|b'\\x00\\xff'|0x00FF"},
  };
  check(cases);
}

TEST(Placeholders, NestedSpecs) {
  const BodyCase cases[] = {
      {"{name:>{w}}", "   สมชาย"},        {"{name:{align}{w}}", "   สมชาย"},
      {"{ratio:{w}.{id}f}", "0.1250000"}, {"{name:{{}}}", FAILS},
      {"{name:{w:{id}}}", FAILS},  // nesting deeper than one level
      {"{name:>{missing}}", FAILS},       {"{d:%Y{align}}", "2024>"},
  };
  check(cases);
}

TEST(Placeholders, DatePatterns) {
  const struct {
    std::string_view pattern;
    std::string_view expected;
  } cases[] = {
      {"%d/%m/%Y", "05/03/2024"},
      {"%Y-%m-%d %H:%M:%S", "2024-03-05 08:07:09"},
      {"%H:%M น.", "08:07 น."},
      {"%A %d %B %Y", "Tuesday 05 March 2024"},
      {"%a %b %e", "Tue Mar  5"},
      {"%-d/%-m/%y", "5/3/24"},
      {"%I:%M %p", "08:07 AM"},
      {"%j %U %W %V %G %g %u %w", "065 09 10 10 2024 24 2 2"},
      {"%c", "Tue Mar  5 08:07:09 2024"},
      {"%x %X", "03/05/24 08:07:09"},
      {"%D %F %T %R %r", "03/05/24 2024-03-05 08:07:09 08:07 08:07:09 AM"},
      {"%C %y", "20 24"},
      {"%f", "000120"},
      {"%k|%l|%P", " 8| 8|am"},
      {"%^a %^B %#p", "TUE MARCH am"},
      {"%10Y|%_5d|%-5d|%3e", "0000002024|    5|    5|  5"},
      {"%Ey %Od %Ea", "24 05 %Ea"},
      {"%z%Z%%", "%"},
      {"%Q %", "%Q %"},
      {"%s", "%s"},  // our choice: the epoch in the machine's zone is no pattern code here
      {"ปี %Y", "ปี 2024"},
      {"%5Z|%05%", "     |0000%"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    const Row row{{"dt", DateTime{Date{2024, 3, 5}, 8, 7, 9, 120}}};
    EXPECT_EQ(_render_message("\n{dt:" + std::string(c.pattern) + "}", Rows{row}), c.expected)
        << c.pattern;
  }
  const Row date_row{{"d", Date{2021, 1, 1}}};
  EXPECT_EQ(_render_message("\n{d:%V %G %U %W %j|%H:%M:%S.%f}", Rows{date_row}),
            "53 2020 00 00 001|00:00:00.000000");
}

TEST(Placeholders, KindsWithoutSpecAndTimesAndBytesAsText) {
  const BodyCase cases[] = {
      {"{d}|{dt}|{t}|{ratio}|{amount}",
       "2024-03-05|2024-03-05 08:07:09.000120|-01:02:03|0.125|1234.50"},
      {"{t:>10}|{t:.3}", " -01:02:03|-01"},
      {"{raw:>8}", "  0x00FF"},
      {"{t:d}", FAILS},
      {"{d:}", "2024-03-05"},
  };
  check(cases);
  const Row invalid{{"d", Date{2024, 2, 30}}};
  EXPECT_EQ(_render_message("\n{d}", Rows{invalid}), "2024-02-30");
  EXPECT_EQ(_render_message("\n{d:%d}", Rows{invalid}), "{'d': '2024-02-30'}");
}

}  // namespace
}  // namespace varnock::jobs
