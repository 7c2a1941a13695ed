/*
 * Turns rows handed over one at a time into an Excel file that is put together only in close().
 * The order of calls is begin() once, row() for each row, then close(), which gives the workbook
 * away and so works once. Each value goes by its type to a writer that stores a number or a date,
 * or falls back to text where Excel would lose digits or cannot hold the date. While rows pass,
 * the widest content of each column gathers in widths_, and the meter is asked now and then
 * whether the file will grow too large. The first error stays in failure_: row() then refuses rows
 * and close() throws it.
 */
#include "jobs/xlsx/result_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "jobs/render_message.h"
#include "jobs/xlsx/workbook_names.h"
#include "util/overloaded.h"
#include "util/utf8.h"

namespace varnock::jobs {
namespace {

// Excel shows and keeps 15 significant digits; a number with more would lose its last ones.
constexpr std::size_t EXCEL_DIGITS = 15;
// Exclusive on both sides: 999,999,999,999,999 is the largest whole number written as a number. A
// double holds every integer below this limit exactly, so the casts in write_cell lose nothing.
constexpr std::int64_t EXCEL_WHOLE_LIMIT = 1'000'000'000'000'000;  // 10^15
// Excel's number formats take at most 30 digits after the point.
constexpr std::size_t EXCEL_FORMAT_DECIMALS = 30;
// Column widths in characters: the content's widest cell, within these bounds.
constexpr std::size_t MIN_WIDTH = 6;
constexpr std::size_t MAX_WIDTH = 60;
// The lengths of the two date formats set in the constructor: "yyyy-mm-dd" has 10 characters,
// "yyyy-mm-dd hh:mm:ss" has 19.
constexpr std::size_t DATE_WIDTH = 10;
constexpr std::size_t DATE_TIME_WIDTH = 19;
// How often the file's size to come is looked at: often enough to stop within a few hundred KB of
// XML, seldom enough to cost nothing next to the rows themselves.
constexpr std::uint64_t METER_EVERY_ROWS = 1024;

// A decimal's digits read: whether Excel keeps it whole, and its digits after the point.
struct DecimalShape {
  // False until the whole text has been read, so each early return means text. `scale` may then be
  // only partly counted and must not be used.
  bool fits = false;
  std::size_t scale = 0;
};

// Reads the digits as text, before any conversion to double could round them. "-12.50" gives the
// digits 1250, three of them significant, and scale 2, so it fits; "0.1234567890123456" has 16
// significant digits and does not. An exponent, a second point or a space makes the text no plain
// decimal.
DecimalShape decimal_shape(std::string_view text) {
  DecimalShape shape;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  std::string digits;
  bool seen_point = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (c >= '0' && c <= '9') {
      digits += c;
      if (seen_point) ++shape.scale;
    } else {
      return shape;  // not a plain decimal: kept as text
    }
  }
  if (digits.empty()) return shape;
  // Significant digits: from the first non-zero one to the last non-zero one.
  const auto first = digits.find_first_not_of('0');
  // All zeros, as in "0.000": there is no significant digit to count. It returns before the scale
  // is compared with EXCEL_FORMAT_DECIMALS.
  if (first == std::string::npos) {
    shape.fits = true;
    return shape;
  }
  // Zeros at either end cost no precision: "0012000" counts as two digits. The scale still counts
  // zeros after the point, because the cell's format has to show them.
  const auto last = digits.find_last_not_of('0');
  shape.fits = last - first + 1 <= EXCEL_DIGITS && shape.scale <= EXCEL_FORMAT_DECIMALS;
  return shape;
}

// Years outside this range, such as the year 0 of a zero date, are written as text by
// write_date_time.
bool is_excel_date(const Date& date) {
  return date.year >= 1900 && date.year <= 9999;
}

// The casts are needed because brace initialisation refuses to narrow the unsigned hour and minute
// to lxw_datetime's int fields.
lxw_datetime excel_date_time(const Date& date, unsigned hour, unsigned minute, double second) {
  return lxw_datetime{date.year,
                      static_cast<int>(date.month),
                      static_cast<int>(date.day),
                      static_cast<int>(hour),
                      static_cast<int>(minute),
                      second};
}

// The limit counts characters while size() counts bytes. A character takes at least one byte, so a
// text within the limit in bytes is within it in characters too and needs no decoding. A longer
// one is walked by code points, so the cut never splits a character: 40,000 bytes of Thai at three
// bytes each are about 13,333 characters and come back whole.
std::string cut_to_cell(std::string_view text) {
  if (text.size() <= EXCEL_CELL_TEXT_LIMIT) return std::string(text);
  std::size_t pos = 0;
  for (std::size_t n = 0; n < EXCEL_CELL_TEXT_LIMIT && pos < text.size(); ++n) {
    util::next_code_point(text, pos);
  }
  return std::string(text.substr(0, pos));
}

}  // namespace

// The lower bound of 2 for `sheet_rows` leaves room for one data row under the header, and keeps
// `sheet_rows_ - 1` in add_chart at 1 or more.
ResultWorkbook::ResultWorkbook(const std::string& file, std::string_view job_name,
                               const std::string& scratch_folder, std::uint64_t sheet_rows,
                               std::uint64_t max_file_bytes)
    : scratch_folder_(scratch_folder),
      job_name_(job_name),
      sheet_rows_(std::clamp<std::uint64_t>(sheet_rows, 2, EXCEL_SHEET_ROWS)),
      meter_(max_file_bytes) {
  lxw_workbook_options options{};
  // In this mode a row is flushed once a later one is begun, so rows must be written from top to
  // bottom and a finished row cannot be changed.
  options.constant_memory = LXW_TRUE;
  // Points into the member, not the parameter, so the text lives as long as this object. Null
  // selects the system's temporary folder.
  options.tmpdir = scratch_folder_.empty() ? nullptr : scratch_folder_.data();
  // Past 4 GB of sheet data the zip needs its 64-bit form; such a file is far past what a bot may
  // send anyway, and is still written whole so its size can be told.
  options.use_zip64 = LXW_TRUE;
  workbook_ = workbook_new_opt(file.c_str(), &options);
  if (workbook_ == nullptr) throw std::runtime_error("the Excel workbook could not be set up");
  formats_.header = workbook_add_format(workbook_);
  formats_.whole = workbook_add_format(workbook_);
  formats_.date = workbook_add_format(workbook_);
  formats_.date_time = workbook_add_format(workbook_);
  if (!formats_.header || !formats_.whole || !formats_.date || !formats_.date_time) {
    // A constructor that throws never gets its destructor run, so the workbook has to be freed
    // here. No sheet exists yet, so there are no scratch files to close.
    lxw_workbook_free(workbook_);
    throw std::runtime_error("the Excel workbook could not be set up");
  }
  format_set_bold(formats_.header);
  // "0", not General: General turns 12 digits and more into 1.23457E+11.
  format_set_num_format(formats_.whole, "0");
  format_set_num_format(formats_.date, "yyyy-mm-dd");
  format_set_num_format(formats_.date_time, "yyyy-mm-dd hh:mm:ss");
}

// Does its work only when close() was never called or threw before handing the workbook over;
// otherwise workbook_ is null and the library has freed everything.
ResultWorkbook::~ResultWorkbook() {
  if (workbook_ == nullptr) return;
  // Never closed: libxlsxwriter's free leaves the sheets' scratch files open.
  for (lxw_worksheet* sheet : sheets_) {
    if (sheet->optimize_tmpfile != nullptr) {
      std::fclose(sheet->optimize_tmpfile);
      // Both pointers are cleared so that the free below finds no closed stream.
      sheet->optimize_tmpfile = nullptr;
      sheet->file = nullptr;
    }
  }
  lxw_workbook_free(workbook_);
}

// Only the first error is kept, since later ones are often its consequence. Callers need not test
// the result themselves: row() and close() look at failure_.
void ResultWorkbook::check(int error, std::string_view what) {
  if (error == LXW_NO_ERROR || !failure_.empty()) return;
  failure_ = std::string(what) + ": " + lxw_strerror(static_cast<lxw_error>(error));
}

void ResultWorkbook::begin(const std::vector<std::string>& column_names) {
  // Both are tested because a result without columns leaves columns_ empty but still gets a sheet.
  if (!columns_.empty() || !sheets_.empty()) return;  // one result only
  columns_ = column_names;
  // Columns past Excel's limit are dropped here, and row() drops their values by going no further
  // than columns_.
  if (columns_.size() > LXW_COL_MAX) columns_.resize(LXW_COL_MAX);
  widths_.assign(columns_.size(), MIN_WIDTH);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    widen(static_cast<std::uint16_t>(i), util::count_code_points(columns_[i]));
  }
  start_sheet();
}

// Called by begin(), by row() when a sheet is full, and by close() when no sheet exists. On
// failure sheet_ is null and failure_ is set, so no row is written to it.
void ResultWorkbook::start_sheet() {
  if (!failure_.empty()) return;
  const std::string name = excel_sheet_name(job_name_, sheets_.size() + 1);
  sheet_ = workbook_add_worksheet(workbook_, name.c_str());
  if (sheet_ == nullptr) {
    failure_ = "the Excel workbook could not add the sheet \"" + name + "\"";
    return;
  }
  if (sheets_.empty()) first_sheet_name_ = name;
  sheets_.push_back(sheet_);
  // Hands the meter the stream that collects this sheet's rows; every sheet has its own.
  meter_.add_sheet(sheet_->optimize_tmpfile);
  worksheet_freeze_panes(sheet_, 1, 0);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(i),
                                 cut_to_cell(columns_[i]).c_str(), formats_.header),
          "writing the header row");
  }
  // Row 0 is the header. With the full 1,048,576 rows a sheet takes 1,048,575 data rows, and the
  // next one opens a new sheet.
  next_row_ = 1;
}

bool ResultWorkbook::row(const std::vector<Value>& values) {
  if (!failure_.empty() || over_limit_ || sheet_ == nullptr) return false;
  // Asked before the row is counted, so when the limit stops the rows, rows() is exactly what was
  // written: a stop at the second check leaves 2048.
  if (rows_ % METER_EVERY_ROWS == 0 && rows_ != 0) {
    try {
      over_limit_ = meter_.over();
    } catch (const std::exception& failure) {
      // The meter may throw but row() must not, so the message is kept for close() to throw.
      failure_ = failure.what();
    }
    if (over_limit_ || !failure_.empty()) return false;
  }
  ++rows_;
  if (next_row_ >= sheet_rows_) start_sheet();
  if (!failure_.empty()) return false;
  // A row longer than the header loses its extra values; a shorter one leaves its last cells
  // empty.
  const std::size_t count = std::min(values.size(), columns_.size());
  for (std::size_t i = 0; i < count; ++i) {
    write_cell(next_row_, static_cast<std::uint16_t>(i), values[i]);
  }
  ++next_row_;
  return failure_.empty();
}

void ResultWorkbook::write_text(std::uint32_t row, std::uint16_t column, std::string_view text) {
  // An empty text leaves the cell empty, just as NULL does.
  if (text.empty()) return;
  const std::string cell = cut_to_cell(text);
  // Measured after the cut and in characters, since bytes would make Thai columns three times too
  // wide.
  widen(column, util::count_code_points(cell));
  check(worksheet_write_string(sheet_, row, column, cell.c_str(), nullptr), "writing a cell");
}

void ResultWorkbook::write_number(std::uint32_t row, std::uint16_t column, double number,
                                  lxw_format* format, std::size_t width) {
  widen(column, width);
  check(worksheet_write_number(sheet_, row, column, number, format), "writing a cell");
}

// One format for each scale, made at first use and shared by later cells: scale 2 gives "0.00", so
// 12.50 keeps its last zero. The workbook owns the formats. `scale` is at most
// EXCEL_FORMAT_DECIMALS, as decimal_shape let the value through.
lxw_format* ResultWorkbook::decimal_format(std::size_t scale) {
  if (scale == 0) return formats_.whole;
  auto& format = formats_.decimals[scale];
  if (format == nullptr) {
    format = workbook_add_format(workbook_);
    if (format != nullptr) format_set_num_format(format, ("0." + std::string(scale, '0')).c_str());
  }
  return format;
}

// `number` is used only when `fits` is true; otherwise it may already be rounded, and `text`
// carries the exact digits.
void ResultWorkbook::write_whole(std::uint32_t row, std::uint16_t column, bool fits,
                                 const std::string& text, double number) {
  if (fits) {
    write_number(row, column, number, formats_.whole, text.size());
  } else {
    write_text(row, column, text);
  }
}

// A number only when the digits fit and the conversion consumes the whole text. "12.50" becomes
// 12.5 shown as "0.00", with width 5 from the original text.
void ResultWorkbook::write_decimal(std::uint32_t row, std::uint16_t column,
                                   const Decimal& decimal) {
  const DecimalShape shape = decimal_shape(decimal.text);
  double number = 0;
  const char* begin = decimal.text.data();
  const char* end = begin + decimal.text.size();
  // std::from_chars accepts a minus but no plus, while decimal_shape lets both pass.
  if (begin != end && *begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, number);
  if (shape.fits && error == std::errc() && stop == end) {
    write_number(row, column, number, decimal_format(shape.scale), decimal.text.size());
  } else {
    write_text(row, column, decimal.text);
  }
}

// `at` is used only once the year is known to be in range. `value` serves the text fallback, which
// keeps the time of day for a date-time.
void ResultWorkbook::write_date_time(std::uint32_t row, std::uint16_t column, const Date& date,
                                     lxw_datetime at, lxw_format* format, std::size_t width,
                                     const Value& value) {
  if (!is_excel_date(date)) return write_text(row, column, value_text(value));
  widen(column, width);
  check(worksheet_write_datetime(sheet_, row, column, &at, format), "writing a cell");
}

// std::visit compiles only while every alternative of Value finds a handler, so a new type needs a
// decision here.
void ResultWorkbook::write_cell(std::uint32_t row, std::uint16_t column, const Value& value) {
  std::visit(util::Overloaded{
                 [](const Null&) {},
                 [&](const std::string& text) { write_text(row, column, text); },
                 [&](std::int64_t whole) {
                   write_whole(row, column, whole > -EXCEL_WHOLE_LIMIT && whole < EXCEL_WHOLE_LIMIT,
                               std::to_string(whole), static_cast<double>(whole));
                 },
                 [&](std::uint64_t whole) {
                   write_whole(row, column, whole < static_cast<std::uint64_t>(EXCEL_WHOLE_LIMIT),
                               std::to_string(whole), static_cast<double>(whole));
                 },
                 [&](const Decimal& decimal) { write_decimal(row, column, decimal); },
                 [&](double number) {
                   // Without a format the cell is shown as General; the text form serves only to
                   // estimate the width.
                   write_number(row, column, number, nullptr, value_text(value).size());
                 },
                 [&](const Date& date) {
                   write_date_time(row, column, date, excel_date_time(date, 0, 0, 0), formats_.date,
                                   DATE_WIDTH, value);
                 },
                 [&](const DateTime& moment) {
                   // The microseconds become a fraction of the second: 12 s and 500,000 µs give
                   // 12.5.
                   write_date_time(row, column, moment.date,
                                   excel_date_time(moment.date, moment.hour, moment.minute,
                                                   moment.second + moment.microsecond / 1e6),
                                   formats_.date_time, DATE_TIME_WIDTH, value);
                 },
                 [&](const Time&) { write_text(row, column, value_text(value)); },
                 [&](const Bytes&) { write_text(row, column, value_text(value)); },
             },
             value);
}

void ResultWorkbook::widen(std::uint16_t column, std::size_t width) {
  if (column < widths_.size()) widths_[column] = std::max(widths_[column], width);
}

void ResultWorkbook::add_chart(const WorkbookChart& wanted) {
  // The chart reads the first sheet only, so its rows end where that sheet ends, even when the
  // result goes on.
  const std::uint64_t rows =
      std::min({wanted.rows, rows_, static_cast<std::uint64_t>(sheet_rows_ - 1)});
  std::vector<lxw_col_t> columns;
  for (const std::size_t column : wanted.value_columns) {
    // Column 0 holds the categories and cannot be a series; columns that do not exist are left
    // out.
    if (column > 0 && column < columns_.size()) columns.push_back(static_cast<lxw_col_t>(column));
  }
  if (wanted.kind == chart::ChartKind::none || rows == 0 || columns.empty() || sheets_.empty()) {
    return;
  }
  lxw_chart* chart = workbook_add_chart(
      workbook_, wanted.kind == chart::ChartKind::bar ? LXW_CHART_COLUMN : LXW_CHART_LINE);
  if (chart == nullptr) {
    check(LXW_ERROR_MEMORY_MALLOC_FAILED, "adding the chart");
    return;
  }
  const char* sheet = first_sheet_name_.c_str();
  const auto last_row = static_cast<lxw_row_t>(rows);
  for (const lxw_col_t column : columns) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    if (series == nullptr) {
      check(LXW_ERROR_MEMORY_MALLOC_FAILED, "adding the chart");
      return;
    }
    // Rows count from 0 with both ends included: 350 rows are rows 1 to 350, just under the
    // header. The series take their names from row 0.
    chart_series_set_categories(series, sheet, 1, 0, last_row, 0);
    chart_series_set_values(series, sheet, 1, column, last_row, column);
    chart_series_set_name_range(series, sheet, 0, column);
  }
  chart_title_set_name(chart, job_name_.c_str());
  if (columns.size() == 1) chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
  // Beside the data, one empty column after it; 960 × 540 pixels (from 480 × 288), the
  // picture's 16:9.
  lxw_chart_options options{};
  options.x_scale = 2.0;
  options.y_scale = 1.875;
  // With three columns, A to C, the chart starts at index 4, column E, in the second row.
  check(worksheet_insert_chart_opt(sheets_.front(), 1, static_cast<lxw_col_t>(columns_.size() + 1),
                                   chart, &options),
        "adding the chart");
}

void ResultWorkbook::close(const WorkbookChart* chart) {
  if (workbook_ == nullptr) throw std::runtime_error("the Excel workbook was closed already");
  // Thrown before anything is written to the target file; the destructor then releases the
  // workbook.
  if (over_limit_) throw std::runtime_error("the Excel file would pass its size limit");
  if (failure_.empty() && sheets_.empty()) start_sheet();  // a statement without a result set
  if (chart != nullptr && failure_.empty()) add_chart(*chart);
  for (lxw_worksheet* sheet : sheets_) {
    // Every sheet gets the same widths, taken from the whole result, which is why they are set
    // only now. A widest cell of 13 gives 15; one of 70 is held at 60.
    for (std::size_t i = 0; i < widths_.size(); ++i) {
      // Room for the filter arrow-free header in bold and a margin.
      const double width = static_cast<double>(std::min(widths_[i] + 2, MAX_WIDTH));
      worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), width,
                           nullptr);
    }
  }
  if (!failure_.empty()) throw std::runtime_error(failure_);
  // Given up before the call because workbook_close frees it even on failure; otherwise the
  // destructor would free it again. The pointers in sheets_ die with it.
  lxw_workbook* workbook = std::exchange(workbook_, nullptr);
  sheets_.clear();
  const lxw_error error = workbook_close(workbook);  // frees it, whatever the outcome
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string("writing the Excel file: ") + lxw_strerror(error));
  }
}

}  // namespace varnock::jobs
