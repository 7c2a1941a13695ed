#include "ui/main_window/preview_table.h"

#include <gtest/gtest.h>

#include "jobs/render_message.h"

namespace varnock::ui {
namespace {

using Cells = std::vector<std::vector<std::string>>;

Row one(Value value) {
  return {{"report", std::move(value)}};
}

TEST(PreviewColumnWidth, TakesTheLargerOf160AndTheShare) {
  struct Case {
    int width, columns, expected;
  };
  static constexpr Case cases[] = {
      {1000, 4, 230}, {1000, 8, 160}, {1000, 1, 980}, {1, 1, 160}, {999, 2, 479}, {359, 2, 160},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preview_column_width(c.width, c.columns), c.expected) << c.width << "/" << c.columns;
  }
}

TEST(PreviewContent, NoRowsOrNoColumnsGiveNoColumns) {
  EXPECT_TRUE(preview_content({}).columns.empty());
  const PreviewContent empty_row = preview_content({Row{}});
  EXPECT_TRUE(empty_row.columns.empty());
  EXPECT_TRUE(empty_row.rows.empty());
}

TEST(PreviewContent, OneColumnReadsLineByLine) {
  const PreviewContent content =
      preview_content({one(std::string("a\nb")), one(Null{}), one(std::string("c\r\n"))});
  EXPECT_EQ(content.columns, std::vector<std::string>{"report"});
  EXPECT_EQ(content.rows, (Cells{{"a"}, {"b"}, {"c"}}));
}

TEST(PreviewContent, OneColumnSplitsAtEverySeparatorAndKeepsInnerEmptyLines) {
  const PreviewContent content =
      preview_content({one(std::string("a\x0b"
                                       "b\x0c"
                                       "c\x1c"
                                       "d\x1d"
                                       "e\x1e"
                                       "f\u0085g\u2028h\u2029i\r\rj"))});
  EXPECT_EQ(content.rows,
            (Cells{{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}, {"i"}, {""}, {"j"}}));
}

TEST(PreviewContent, OneColumnSkipsNullEmptyAndZeroButNotDates) {
  const Rows rows = {
      one(Null{}),
      one(std::string()),
      one(std::int64_t{0}),
      one(std::uint64_t{0}),
      one(0.0),
      one(-0.0),
      one(Decimal{"-0.00"}),
      one(Time{}),
      one(Time{true, 0, 0, 0, 0}),
      one(Bytes{}),
      one(Date{2024, 1, 2}),
      one(Decimal{"0.01"}),
      one(Time{false, 0, 0, 0, 1}),
      one(std::int64_t{-3}),
      one(std::string(" ")),
  };
  const PreviewContent content = preview_content(rows);
  EXPECT_EQ(
      content.rows,
      (Cells{
          {"2024-01-02"}, {"0.01"}, {jobs::value_text(Time{false, 0, 0, 0, 1})}, {"-3"}, {" "}}));
}

TEST(PreviewContent, SeveralColumnsGiveOneRowPerResultRowInColumnOrder) {
  const Rows rows = {
      {{"id", std::int64_t{1}}, {"name", std::string("ที่ 1\nx")}, {"v", Null{}}},
      {{"name", std::string("b")}, {"id", std::int64_t{0}}},  // lacks "v", other order
  };
  const PreviewContent content = preview_content(rows);
  EXPECT_EQ(content.columns, (std::vector<std::string>{"id", "name", "v"}));
  EXPECT_EQ(content.rows, (Cells{{"1", "ที่ 1\nx", "NULL"}, {"0", "b", ""}}));
}

}  // namespace
}  // namespace varnock::ui
