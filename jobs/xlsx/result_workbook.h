// A query's whole result as an Excel workbook, written row by row from the result's spool
// (libxlsxwriter's constant-memory mode: memory stays flat whatever the number of rows).
//
// One sheet named after the job, continued on further sheets past Excel's 1,048,576 rows; a bold,
// frozen header row of the column names; typed cells: whole numbers and exact decimals as numbers
// while Excel keeps every digit (15 significant digits), otherwise as text; floating numbers as
// numbers; text as text (leading zeros kept); dates and date-times as Excel dates with a date
// format (as text before 1900, which Excel cannot hold); TIME as text; bytes as text or 0x hex;
// NULL as an empty cell. Column widths follow the content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart.h"
#include "jobs/xlsx/result_spool.h"
#include "jobs/xlsx/sheet_size_meter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
struct lxw_datetime;

namespace varnock::jobs {

// Excel's rows per sheet, the header row included.
inline constexpr std::uint64_t EXCEL_SHEET_ROWS = 1'048'576;
// Excel's characters per cell: a longer text keeps its first part.
inline constexpr std::size_t EXCEL_CELL_TEXT_LIMIT = 32'767;

// A native Excel chart over the first sheet's cells, beside the picture sent with the message:
// the first column as categories, each of `value_columns` a series, over the first `rows` rows.
struct WorkbookChart {
  chart::ChartKind kind = chart::ChartKind::none;
  std::vector<std::size_t> value_columns;
  std::uint64_t rows = 0;
};

class ResultWorkbook final : public RowSink {
 public:
  // Writes to `file` (UTF-8 path) on close(); libxlsxwriter's own scratch files go to
  // `scratch_folder` (UTF-8; the system's temporary folder when empty). `sheet_rows` is
  // EXCEL_SHEET_ROWS but for tests. Rows stop being taken as soon as the file is sure to pass
  // `max_file_bytes` (0: no limit; SheetSizeMeter). Throws std::runtime_error when the workbook
  // cannot be set up.
  ResultWorkbook(const std::string& file, std::string_view job_name,
                 const std::string& scratch_folder, std::uint64_t sheet_rows = EXCEL_SHEET_ROWS,
                 std::uint64_t max_file_bytes = 0);
  ~ResultWorkbook() override;
  ResultWorkbook(const ResultWorkbook&) = delete;
  ResultWorkbook& operator=(const ResultWorkbook&) = delete;

  // Neither throws: the first failure is kept for close(), and later rows are only counted.
  void begin(const std::vector<std::string>& column_names) override;
  // False once the file is sure to pass its limit, or after a failure.
  bool row(const std::vector<Value>& values) override;

  // Writes the file, with `chart` on its first sheet when one is given and it has rows and
  // series. Throws std::runtime_error with the first failure.
  void close(const WorkbookChart* chart = nullptr);

  std::uint64_t rows() const { return rows_; }
  // The rows stopped because the file would pass its limit (close() then writes nothing).
  bool over_limit() const { return over_limit_; }

 private:
  struct Formats {
    lxw_format* header = nullptr;
    lxw_format* whole = nullptr;
    lxw_format* date = nullptr;
    lxw_format* date_time = nullptr;
    std::map<std::size_t, lxw_format*> decimals;  // by digits after the point
  };

  void start_sheet();
  void write_cell(std::uint32_t row, std::uint16_t column, const Value& value);
  void write_text(std::uint32_t row, std::uint16_t column, std::string_view text);
  void write_number(std::uint32_t row, std::uint16_t column, double number, lxw_format* format,
                    std::size_t width);
  void write_whole(std::uint32_t row, std::uint16_t column, bool fits, const std::string& text,
                   double number);
  void write_decimal(std::uint32_t row, std::uint16_t column, const Decimal& decimal);
  void write_date_time(std::uint32_t row, std::uint16_t column, const Date& date, lxw_datetime at,
                       lxw_format* format, std::size_t width, const Value& value);
  lxw_format* decimal_format(std::size_t scale);
  void check(int error, std::string_view what);
  void add_chart(const WorkbookChart& chart);
  void widen(std::uint16_t column, std::size_t width);

  lxw_workbook* workbook_ = nullptr;
  std::string scratch_folder_;
  std::string job_name_;
  std::uint64_t sheet_rows_;
  Formats formats_;
  std::vector<std::string> columns_;
  std::vector<std::size_t> widths_;
  std::vector<lxw_worksheet*> sheets_;
  std::string first_sheet_name_;
  lxw_worksheet* sheet_ = nullptr;
  std::uint32_t next_row_ = 0;  // in the current sheet
  std::uint64_t rows_ = 0;
  SheetSizeMeter meter_;
  bool over_limit_ = false;
  std::string failure_;
};

}  // namespace varnock::jobs
