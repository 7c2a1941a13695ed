// What the preview table shows for a set of result rows, apart from the widget itself.
#pragma once

#include <string>
#include <vector>

#include "connectors/value.h"
#include "ui/widgets/screen_length.h"

namespace varnock::ui {

struct PreviewContent {
  std::vector<std::string> columns;            // headings, in result order; empty: no columns
  std::vector<std::vector<std::string>> rows;  // one cell per column
};

// Columns are the first row's column names. A single column reads line by line: each value that
// is not NULL, empty or zero gives one preview row per line of its text. Several columns give one
// preview row per result row, each value in its text form and empty where a row lacks the column.
PreviewContent preview_content(const Rows& rows);

// Width in pixels of each of `columns` preview columns when the table is `table_width` wide:
// max(160, trunc(table_width / columns) - 20), the 160 and 20 being pixels at 96 DPI grown by `px`.
int preview_column_width(int table_width, int columns, const ScreenLength& px = ScreenLength(1.0));

}  // namespace varnock::ui
