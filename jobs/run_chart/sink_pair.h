// Two sinks over one read of the result: the Excel file's spool and the chart's rows.
#pragma once

#include "connectors/query_runner.h"

namespace varnock::jobs {

class SinkPair final : public connectors::RawRowSink {
 public:
  SinkPair(connectors::RawRowSink* first, connectors::RawRowSink* second)
      : first_(first), second_(second) {}

  // What fetch_rows should be given: either sink alone, both through this pair, or none.
  connectors::RawRowSink* sink() {
    if (first_ == nullptr) return second_;
    if (second_ == nullptr) return first_;
    return this;
  }

  void begin(const std::vector<connectors::ResultColumn>& columns) override {
    first_->begin(columns);
    second_->begin(columns);
  }
  void row(const char* const* fields, const unsigned long* lengths) noexcept override {
    first_->row(fields, lengths);
    second_->row(fields, lengths);
  }

 private:
  connectors::RawRowSink* first_;
  connectors::RawRowSink* second_;
};

}  // namespace varnock::jobs
