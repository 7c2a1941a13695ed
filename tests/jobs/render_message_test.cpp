// The message as a whole: header line, body, automatic body, row dumps and line breaks.
#include <gtest/gtest.h>

#include <string>

#include "jobs/render_message.h"

namespace varnock::jobs {
namespace {

Row row_ab(std::int64_t a, Value b) {
  return Row{{"a", Value(a)}, {"b", std::move(b)}};
}

TEST(RenderMessage, NoRowsGivesNothingWhateverTheTemplate) {
  EXPECT_EQ(_render_message("Report\n{a}", {}), std::nullopt);
  EXPECT_EQ(_render_message("", {}), std::nullopt);
  EXPECT_EQ(_render_message("{", {}), std::nullopt);
}

TEST(RenderMessage, HeaderBodyAndAutomaticBody) {
  const Rows rows = {row_ab(1, Null{}), row_ab(2, std::string("x"))};
  const struct {
    const char* tmpl;
    const char* expected;
  } cases[] = {
      {"", "1 | \n2 | x"},                            // no header, automatic body
      {"Daily report", "Daily report\n1 | \n2 | x"},  // one line: empty body
      {"Report {date}\n{a}", "Report {date}\n1\n2"},  // the header is never filled
      {"H\nplain text only", "H\n1 | \n2 | x"},       // a body without "{" is replaced
      {"H\n{{", "H\n{\n{"},                           // a doubled brace counts as "{"
      {"H\n{{x}}", "H\n{x}\n{x}"},
      {"\n  {a}-{b}  \n\n", "1-\n2-x"},           // empty first line: no header
      {"   \n{a}", "   \n1\n2"},                  // a line of blanks is a header
      {"H\n  {a}\n  {b}\n", "H\n1\n  \n2\n  x"},  // body lines joined with LF, trimmed
      {"H\r\n{a}\r\n{b}", "H\n1\n\n2\nx"},        // CR LF is one break
      {"H\r{a}\u2028{b}", "H\n1\n\n2\nx"},        // every line separator
      {"H\x0b{a}\x0c{b}\x1c.\x1d.\x1e.\u0085.\u2029.",
       "H\n1\n\n.\n.\n.\n.\n.\n2\nx\n.\n.\n.\n.\n."},
      {"H\n\u200b{a}\u200b", "H\n\u200b1\u200b\n\u200b2\u200b"},  // U+200B is no white space
      {"H\n\u3000\u00a0{a}\t", "H\n1\n2"},
  };
  for (const auto& c : cases) EXPECT_EQ(_render_message(c.tmpl, rows), c.expected) << c.tmpl;
}

TEST(RenderMessage, FailingRowsBecomeRowDumpsAndOnlyThose) {
  const Rows rows = {
      Row{{"id", std::int64_t{7}}, {"name", std::string("สมชาย")}, {"total", Null{}}},
      Row{{"id", std::int64_t{8}}, {"name", std::string("x")}, {"total", std::int64_t{1234}}}};
  EXPECT_EQ(_render_message("H\n{id}: {total:,}", rows),
            "H\n{'id': 7, 'name': 'สมชาย', 'total': ''}\n8: 1,234");
  EXPECT_EQ(_render_message("H\n{missing}", rows),
            "H\n{'id': 7, 'name': 'สมชาย', 'total': ''}\n{'id': 8, 'name': 'x', 'total': 1234}");
  EXPECT_EQ(_render_message("\n{", rows),
            "{'id': 7, 'name': 'สมชาย', 'total': ''}\n{'id': 8, 'name': 'x', 'total': 1234}");
  EXPECT_EQ(_render_message("{", rows), "{\n7 | สมชาย | \n8 | x | 1234");  // "{" is the header
}

TEST(RenderMessage, AutomaticBodyFailsForDottedAndDigitColumnNames) {
  const Rows rows = {Row{{"a.b", std::int64_t{1}}, {"c", std::int64_t{2}}},
                     Row{{"a.b", std::int64_t{3}}, {"c", std::int64_t{4}}}};
  EXPECT_EQ(_render_message("", rows), "{'a.b': 1, 'c': 2}\n{'a.b': 3, 'c': 4}");
  const Rows digits = {Row{{"1", std::int64_t{1}}}};
  EXPECT_EQ(_render_message("", digits), "{'1': 1}");
}

TEST(RenderMessage, RowDumpQuoting) {
  const Row row{{"it's", std::string("a'b")},
                {"q", std::string("a'b\"c")},
                {"esc", std::string("\\\n\r\t\x01\x7f\u00a0\u200b\U0001F600ก")},
                {"n", std::uint64_t{18446744073709551615u}},
                {"dec", Decimal{"-0.50"}},
                {"f", 1e16},
                {"dt", DateTime{Date{2024, 1, 2}, 3, 4, 5, 0}},
                {"bin", Bytes{"a'\x00"}}};
  EXPECT_EQ(_render_message("\n{", Rows{row}),
            "{\"it's\": \"a'b\", 'q': 'a\\'b\"c', 'esc': '\\\\\\n\\r\\t\\x01\\x7f\\xa0\\u200b😀ก', "
            "'n': 18446744073709551615, 'dec': -0.50, 'f': 1e+16, 'dt': '2024-01-02 03:04:05', "
            "'bin': b\"a'\"}");
}

TEST(RenderMessage, TwoHundredRowsUnderOneHeader) {
  Rows rows;
  for (std::int64_t i = 0; i < 200; ++i) rows.push_back(Row{{"n", i}});
  const auto text = _render_message("รายงาน 📊\n{n:03}", rows);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->rfind("รายงาน 📊\n000\n001\n", 0), 0u);
  EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 200);
  EXPECT_EQ(text->substr(text->size() - 4), "\n199");
}

TEST(RenderMessage, LongMessagesKeepEveryRow) {
  // 200 lines of 9000 characters: a message far longer than one line may be.
  Rows rows;
  for (std::int64_t i = 0; i < 200; ++i) rows.push_back(Row{{"n", i}});
  const auto text = _render_message("\n{n:ก>9000}|", rows);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("{'n'"), std::string::npos);
  EXPECT_EQ(std::count(text->begin(), text->end(), '|'), 200);
  const auto dates = _render_message(
      "\n{n:ก>9000}{d:%Y}", Rows(200, Row{{"n", std::int64_t{1}}, {"d", Date{2024, 1, 2}}}));
  ASSERT_TRUE(dates);
  EXPECT_EQ(dates->find("{'n'"), std::string::npos);
  EXPECT_EQ(dates->size(), 200 * (9000 * 3 - 2 + 4) + 199);
}

TEST(RenderMessage, OverlongLineFallsBackToTheDump) {
  // Each field stays under the width limit, but the line as a whole passes MAX_LINE_BYTES.
  std::string body = "H\n";
  for (int i = 0; i < 200; ++i) body += "{a:ก>10000}";
  const auto text = _render_message(body, Rows{row_ab(1, Null{})});
  EXPECT_EQ(text, "H\n{'a': 1, 'b': ''}");
}

}  // namespace
}  // namespace varnock::jobs
