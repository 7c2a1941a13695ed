// A result drawn as a bar or line chart: a PNG picture sent beside the message ("chart").
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::chart {

enum class ChartKind { none, bar, line };

// The job record's "chart" value: absent, "none", "bar" or "line". Any other value is none.
ChartKind chart_kind_from_key(std::string_view key);
std::string_view chart_kind_key(ChartKind kind);

// The most numeric columns drawn; later ones are left out.
inline constexpr std::size_t MAX_SERIES = 6;
// A bar chart draws the first this many rows and says how many there were.
inline constexpr std::size_t MAX_BARS = 60;

// One numeric column: a value per row, nullopt for NULL (a gap, never zero).
struct Series {
  std::string name;
  std::vector<std::optional<double>> values;
};

// What a chart is drawn from, collected while the query is read: the first column's text per row
// (categories, or a line's x axis in row order) and up to MAX_SERIES numeric columns. A bar
// chart needs only the first MAX_BARS rows kept; total_rows counts every row.
struct ChartData {
  std::vector<std::string> labels;
  std::vector<Series> series;
  std::size_t total_rows = 0;
  std::vector<std::string> skipped_columns;  // text columns, named once in the run's line
};

// The words above the plot: the job's name and the Bangkok date and time of the run.
struct ChartTexts {
  std::string title;
  std::string subtitle;
};

inline constexpr int CHART_WIDTH = 1280;
inline constexpr int CHART_HEIGHT = 720;

struct ChartPicture {
  std::string png;      // the PNG file's bytes; empty when the chart could not be drawn
  std::string failure;  // why not, in words for the run's line (e.g. no rows, no numeric column)
};

// Draws `data` as a CHART_WIDTH×CHART_HEIGHT PNG with the program's own Thai face, found in
// `fonts_folder`. Never throws; works in memory only (nothing is written to any folder).
ChartPicture draw_chart(ChartKind kind, const ChartData& data, const ChartTexts& texts,
                        const std::filesystem::path& fonts_folder) noexcept;

}  // namespace varnock::chart
