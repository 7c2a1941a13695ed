/*
 * Turns a chart kind into its key text and back through one shared table, so both directions
 * agree; a text or kind not in the table comes out as none.
 */
#include <array>
#include <utility>

#include "chart/chart.h"

namespace varnock::chart {

namespace {

constexpr std::array<std::pair<ChartKind, std::string_view>, 3> KIND_KEYS{{
    {ChartKind::none, "none"},
    {ChartKind::bar, "bar"},
    {ChartKind::line, "line"},
}};

}  // namespace

ChartKind chart_kind_from_key(std::string_view key) {
  for (const auto& [kind, text] : KIND_KEYS) {
    if (text == key) return kind;
  }
  return ChartKind::none;
}

std::string_view chart_kind_key(ChartKind kind) {
  for (const auto& [each, text] : KIND_KEYS) {
    if (each == kind) return text;
  }
  return "none";
}

}  // namespace varnock::chart
