// The chart's share of a result, collected while the query is read: the first column's text and
// the numeric columns as doubles, compact enough for every row of a line chart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "connectors/query_runner.h"

namespace varnock::jobs {

class ChartRows final : public connectors::RawRowSink {
 public:
  // A bar chart keeps the first chart::MAX_BARS rows; a line chart keeps every row.
  explicit ChartRows(chart::ChartKind kind) : kind_(kind) {}

  // The first column gives the labels; each later numeric column a series, up to
  // chart::MAX_SERIES; the names of the columns that are not numbers are kept to be told.
  void begin(const std::vector<connectors::ResultColumn>& columns) override;
  void row(const char* const* fields, const unsigned long* lengths) noexcept override;

  const chart::ChartData& data() const { return data_; }
  // The result column of each series, in order.
  const std::vector<std::size_t>& series_columns() const { return series_columns_; }
  // Why the rows could not all be kept (memory ran out); empty when they were.
  const std::string& failure() const { return failure_; }

 private:
  chart::ChartKind kind_;
  connectors::FieldConverter label_ = nullptr;
  std::vector<std::size_t> series_columns_;  // the result column of each series
  chart::ChartData data_;
  std::string failure_;
};

}  // namespace varnock::jobs
