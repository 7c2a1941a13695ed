#include "jobs/run_chart/chart_rows.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "connectors/field_value.h"
#include "jobs/render_message.h"

namespace varnock::jobs {
namespace {

// A numeric column's text as the server sent it ("42", "-12.340", "1.5e-3"); an exact decimal
// loses digits beyond a double's, which a picture cannot show anyway.
std::optional<double> number_of(const char* field, unsigned long length) {
  if (field == nullptr) return std::nullopt;  // NULL: a gap, not zero
  double value = 0;
  const auto [end, error] = std::from_chars(field, field + length, value);
  if (error != std::errc() || end != field + length) return std::nullopt;
  return value;
}

}  // namespace

void ChartRows::begin(const std::vector<connectors::ResultColumn>& columns) {
  if (columns.empty()) return;
  label_ = columns[0].convert;
  for (std::size_t i = 1; i < columns.size(); ++i) {
    if (!connectors::gives_numbers(columns[i].convert)) {
      data_.skipped_columns.push_back(columns[i].name);
    } else if (data_.series.size() < chart::MAX_SERIES) {
      series_columns_.push_back(i);
      data_.series.push_back({columns[i].name, {}});
    }
  }
}

void ChartRows::row(const char* const* fields, const unsigned long* lengths) noexcept {
  ++data_.total_rows;
  if (label_ == nullptr || !failure_.empty()) return;
  if (kind_ == chart::ChartKind::bar && data_.labels.size() >= chart::MAX_BARS) return;
  try {
    // Written as the message writes the value: dates as 2026-12-15, times as 08:30:00.
    data_.labels.push_back(fields[0] == nullptr
                               ? value_text(Null{})
                               : value_text(label_(std::string_view(fields[0], lengths[0]))));
    for (std::size_t s = 0; s < series_columns_.size(); ++s) {
      const std::size_t column = series_columns_[s];
      data_.series[s].values.push_back(number_of(fields[column], lengths[column]));
    }
  } catch (...) {  // the query goes on; the chart says why it is missing
    failure_ = "หน่วยความจำไม่พอเก็บข้อมูลของกราฟ";
    data_.labels.clear();
    data_.labels.shrink_to_fit();
    for (chart::Series& series : data_.series) {
      series.values.clear();
      series.values.shrink_to_fit();
    }
  }
}

}  // namespace varnock::jobs
