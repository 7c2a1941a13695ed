/*
 * Turns result rows into the headings and text cells that VarnockApp::_apply_preview puts into the
 * table, and works out the column width; it touches no widget and keeps no state. The first row
 * alone fixes the columns, and each row is then looked up by name against them, so a column that
 * appears only in a later row is not shown. One column and several columns take separate paths,
 * and only the first drops empty values.
 */
#include "ui/main_window/preview_table.h"

#include <algorithm>
#include <optional>

#include "jobs/render_message.h"
#include "util/text.h"

namespace varnock::ui {
namespace {

// A decimal whose digits are all zero ("0", "-0.00") is zero.
bool decimal_is_zero(const std::string& digits) {
  // Only a digit from 1 to 9 makes the number non-zero, so sign, point and zeros are passed over:
  // "-0.00" is zero, "0.05" is not.
  return std::none_of(digits.begin(), digits.end(), [](char c) { return c >= '1' && c <= '9'; });
}

// NULL, zero (numbers, decimals, durations) and empty text or bytes add nothing to a one-column
// preview. Dates are never empty.
bool is_empty_value(const Value& value) {
  struct Visitor {
    bool operator()(const Null&) const { return true; }
    bool operator()(const std::string& text) const { return text.empty(); }
    bool operator()(std::int64_t n) const { return n == 0; }
    bool operator()(std::uint64_t n) const { return n == 0; }
    bool operator()(const Decimal& d) const { return decimal_is_zero(d.text); }
    bool operator()(double d) const { return d == 0.0; }
    bool operator()(const Date&) const { return false; }
    bool operator()(const DateTime&) const { return false; }
    bool operator()(const Time& t) const {
      return t.hours == 0 && t.minute == 0 && t.second == 0 && t.microsecond == 0;
    }
    bool operator()(const Bytes& b) const { return b.data.empty(); }
  };
  return std::visit(Visitor{}, value);
}

// A row read as a map from column name to value: a name met twice counts once.
std::vector<std::string> distinct_names(const Row& row) {
  std::vector<std::string> names;
  for (const auto& [name, value] : row) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// The first match wins when a name repeats. The pointer leads into `row` and lasts no longer than
// it; nullptr means the row lacks the column, which is not the same as a stored Null.
const Value* find_value(const Row& row, const std::string& name) {
  for (const auto& [column, value] : row) {
    if (column == name) return &value;
  }
  return nullptr;
}

}  // namespace

PreviewContent preview_content(const Rows& rows) {
  PreviewContent content;
  if (rows.empty()) return content;
  content.columns = distinct_names(rows.front());
  if (content.columns.empty()) return content;

  if (content.columns.size() == 1) {
    const std::string& column = content.columns.front();
    for (const Row& row : rows) {
      const Value* value = find_value(row, column);
      if (value == nullptr || is_empty_value(*value)) continue;
      for (std::string& line : util::split_lines(jobs::value_text(*value))) {
        content.rows.push_back({std::move(line)});
      }
    }
    return content;
  }

  content.rows.reserve(rows.size());
  for (const Row& row : rows) {
    std::vector<std::string> cells;
    cells.reserve(content.columns.size());
    for (const std::string& column : content.columns) {
      const Value* value = find_value(row, column);
      // A cell is pushed even for a missing column, or the later cells of the row would slide
      // under the wrong headings.
      cells.push_back(value == nullptr ? std::string() : jobs::value_text(*value));
    }
    content.rows.push_back(std::move(cells));
  }
  return content;
}

int preview_column_width(int table_width, int columns, const ScreenLength& px) {
  if (columns <= 0) return px(160);
  // At 96 DPI a table 1000 wide gives 4 columns 1000 / 4 - 20 = 230 each; 8 columns would get 105,
  // so the floor of 160 holds and together they are wider than the table.
  return std::max(px(160), table_width / columns - px(20));
}

}  // namespace varnock::ui
