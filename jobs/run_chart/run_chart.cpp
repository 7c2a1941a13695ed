/*
 * Turns the rows gathered by the sink into a PNG held in memory, and describes that picture for
 * sending and for the workbook. The query must be read through the sink before draw is called, and
 * draw must come before photo, which serves whatever picture_ holds. Drawing problems become text
 * in failure_ for the caller to report.
 */
#include "jobs/run_chart/run_chart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "jobs/job_run_values.h"
#include "jobs/xlsx/workbook_names.h"

namespace varnock::jobs {

chart::ChartKind chart_kind_of(const config::Json& record) {
  if (!record.is_object()) return chart::ChartKind::none;
  const auto value = record.find(CHART_KEY);
  if (value == record.end() || !value->is_string()) return chart::ChartKind::none;
  return chart::chart_kind_from_key(value->get_ref<const std::string&>());
}

void RunChart::draw(std::string_view job_name, const WallTime& bangkok_now,
                    const std::filesystem::path& fonts_folder, const ChartDrawer& drawer) noexcept {
  // Rows lost while reading would give a misleading or empty chart, so the collector's reason is
  // passed on and no drawing is tried.
  if (!rows_.failure().empty()) {
    failure_ = rows_.failure();
    return;
  }
  try {
    const chart::ChartTexts texts{std::string(job_name), chart_time_text(bangkok_now)};
    // An empty drawer tests false, which selects chart::draw_chart.
    chart::ChartPicture picture = drawer
                                      ? drawer(kind_, rows_.data(), texts, fonts_folder)
                                      : chart::draw_chart(kind_, rows_.data(), texts, fonts_folder);
    picture_ = std::move(picture.png);
    // picture_ has to be filled first, since its emptiness decides which text is kept. A success
    // also clears the reason left by an earlier draw, and a failure without a reason gets the
    // general text below.
    failure_ = picture_.empty() ? std::move(picture.failure) : std::string();
    if (picture_.empty() && failure_.empty()) failure_ = "วาดกราฟไม่ได้";
  } catch (const std::exception& failure) {
    picture_.clear();
    failure_ = failure.what();
  } catch (...) {
    picture_.clear();
    failure_ = "วาดกราฟไม่ได้";
  }
}

connectors::OutgoingDocument RunChart::photo(std::string_view job_name) const {
  connectors::OutgoingDocument photo;
  photo.file_name = "chart.png";
  photo.caption = workbook_caption(job_name, rows_.data().total_rows);
  photo.content_type = "image/png";
  photo.size = picture_.size();
  // The reader captures this and copies no bytes, so the RunChart must outlive the document, stay
  // at the same address and not be redrawn while it is being sent.
  photo.read_at = [this](std::uint64_t offset, char* buffer, std::size_t n) -> std::size_t {
    if (offset >= picture_.size()) return 0;
    // The last piece may be short: with 1000 bytes held, offset 900 and n 400 give 100, and offset
    // 1000 gives 0 as the end.
    const std::size_t count = std::min<std::uint64_t>(n, picture_.size() - offset);
    std::memcpy(buffer, picture_.data() + offset, count);
    return count;
  };
  return photo;
}

WorkbookChart RunChart::workbook_chart() const {
  const chart::ChartData& data = rows_.data();
  // total_rows counts rows past the bar limit too, so it is capped here to keep the workbook's
  // chart on the rows the picture shows.
  const std::uint64_t rows = kind_ == chart::ChartKind::bar
                                 ? std::min<std::uint64_t>(data.total_rows, chart::MAX_BARS)
                                 : data.total_rows;
  return {kind_, rows_.series_columns(), rows};
}

std::string RunChart::skipped_text() const {
  const auto& skipped = rows_.data().skipped_columns;
  if (skipped.empty()) return {};
  std::string text = ", กราฟไม่รวมคอลัมน์ที่ไม่ใช่ตัวเลข: ";
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    if (i != 0) text += ", ";
    text += skipped[i];
  }
  return text;
}

std::string chart_time_text(const WallTime& bangkok_now) {
  const std::chrono::year_month_day day(bangkok_now.date);
  char text[48];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d น.", static_cast<unsigned>(day.day()),
                static_cast<unsigned>(day.month()), static_cast<int>(day.year()), bangkok_now.hour,
                bangkok_now.minute);
  return text;
}

std::string chart_not_sent_text(std::string_view counts, std::string_view unit,
                                std::string_view error, bool file_held_back) {
  std::string text = "ส่งข้อความแล้ว (" + std::string(counts) + ") → " + std::string(unit) +
                     " แต่ส่งกราฟไม่สำเร็จ: " + std::string(error);
  if (file_held_back) text += " จึงไม่ได้ส่งไฟล์ Excel";
  return text;
}

}  // namespace varnock::jobs
