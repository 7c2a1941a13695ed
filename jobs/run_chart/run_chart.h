// A run's chart ("chart"): its rows are collected while the query is read, the picture is drawn
// in memory once the connection is closed, then sent after the text and before the Excel file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "chart/chart.h"
#include "config/document.h"
#include "connectors/telegram.h"
#include "jobs/run_chart/chart_rows.h"
#include "jobs/schedule_zone.h"
#include "jobs/xlsx/result_workbook.h"

namespace varnock::jobs {

// The record's optional key naming the chart: absent or "none" for none, "bar" or "line".
inline constexpr std::string_view CHART_KEY = "chart";

// The record's chart kind: anything but the text "bar" or "line" is none.
chart::ChartKind chart_kind_of(const config::Json& record);

// How a chart is drawn; chart::draw_chart unless a test hands another.
using ChartDrawer =
    std::function<chart::ChartPicture(chart::ChartKind, const chart::ChartData&,
                                      const chart::ChartTexts&, const std::filesystem::path&)>;

class RunChart {
 public:
  explicit RunChart(chart::ChartKind kind) : kind_(kind), rows_(kind) {}

  connectors::RawRowSink* sink() { return &rows_; }

  // After the query: draws the picture titled with the job's name and the Bangkok time, with the
  // faces in `fonts_folder`. Never throws; nothing is written to any folder.
  void draw(std::string_view job_name, const WallTime& bangkok_now,
            const std::filesystem::path& fonts_folder, const ChartDrawer& drawer = {}) noexcept;

  // Why there is no picture (no rows, no numeric column, ...); empty once one is drawn.
  const std::string& failure() const { return failure_; }
  bool drawn() const { return !picture_.empty(); }
  // The picture's bytes (PNG); empty unless drawn.
  const std::string& png() const { return picture_; }
  // The picture as sendPhoto takes it, captioned "{name} ({n} แถว)".
  connectors::OutgoingDocument photo(std::string_view job_name) const;
  // The same chart over the Excel file's cells: the rows the picture draws, its series' columns.
  WorkbookChart workbook_chart() const;
  // ", กราฟไม่รวมคอลัมน์ที่ไม่ใช่ตัวเลข: hn, note" when the result had such columns; else empty.
  std::string skipped_text() const;

 private:
  chart::ChartKind kind_;
  ChartRows rows_;
  std::string picture_;
  std::string failure_;
};

// The chart's time line: "18/12/2026 08:30 น." in Bangkok.
std::string chart_time_text(const WallTime& bangkok_now);

// The text went, the picture did not: "ส่งข้อความแล้ว (5/5 แถว) → {unit} แต่ส่งกราฟไม่สำเร็จ: ...",
// and when an Excel file was to follow, that it was held back.
std::string chart_not_sent_text(std::string_view counts, std::string_view unit,
                                std::string_view error, bool file_held_back);

}  // namespace varnock::jobs
