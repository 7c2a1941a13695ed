/*
 * Carries one run's result from the query to a finished Excel file and words what the run's line
 * says when that file is not sent. The constructor opens the spool, the query fills it through
 * sink(), and finish() replays it into a workbook and opens the file for reading, after which
 * document() describes it for sending. A failure on the way is kept as text and not thrown, while
 * a file that is too large is told apart from a failure.
 */
#include "jobs/xlsx/run_attachment.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "jobs/xlsx/workbook_names.h"

namespace varnock::jobs {
namespace {

constexpr std::string_view XLSX_CONTENT_TYPE =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

}  // namespace

RunAttachment::RunAttachment(const AttachmentSettings& settings, std::string_view job_name) noexcept
    : settings_(settings), job_name_(job_name) {
  try {
    spool_ =
        std::make_unique<ResultSpool>(settings_.folder, settings_.max_bytes, settings_.free_space);
  } catch (const std::exception& failure) {
    // spool_ stays null, so sink() returns nullptr and finish() returns at once, leaving this
    // reason in place.
    failure_ = failure.what();
  } catch (...) {
    failure_ = "the result's scratch file could not be made";
  }
}

RunAttachment::~RunAttachment() = default;

connectors::RawRowSink* RunAttachment::sink() {
  return spool_.get();
}

// May throw; finish() catches. The file comes first because the workbook needs its path, and it
// can be opened for reading only after close() has written it.
void RunAttachment::write_workbook(const WorkbookChart* chart) {
  file_ = std::make_unique<WorkbookFile>(settings_.folder);
  ResultWorkbook workbook(file_->utf8_path(), job_name_,
                          workbook_file_detail::path_text(settings_.folder), settings_.sheet_rows,
                          settings_.max_bytes);
  spool_->replay(workbook);
  // Taken before the limit is looked at, because the message about a stopped file needs the number
  // of rows written.
  rows_ = workbook.rows();
  spool_.reset();  // its room is free before the zip takes more
  if (workbook.over_limit()) {
    // Not a failure: failure_ stays empty, so too_large() answers true. close() is skipped because
    // it would throw here.
    over_limit_ = true;
    file_.reset();
    return;
  }
  workbook.close(chart);
  size_ = file_->open_for_reading();
}

void RunAttachment::finish(const WorkbookChart* chart) noexcept {
  // Also makes a second call harmless, since the first one releases the spool.
  if (!failure_.empty() || !spool_) return;
  if (!spool_->failure().empty()) {
    // Copied before the spool is released below. An incomplete result never becomes a workbook.
    failure_ = spool_->failure();
  } else {
    try {
      write_workbook(chart);
    } catch (const std::exception& failure) {
      failure_ = failure.what();
    } catch (...) {
      failure_ = "the Excel file could not be written";
    }
  }
  // Frees the spool's disk room also when the workbook was not begun or threw midway.
  spool_.reset();
  // A file left by a failed write is dropped, so it cannot be sent.
  if (!failure_.empty()) file_.reset();
}

connectors::OutgoingDocument RunAttachment::document(std::string_view job_name,
                                                     const WallTime& bangkok_now) {
  connectors::OutgoingDocument document;
  document.file_name = workbook_file_name(job_name, bangkok_now);
  document.caption = workbook_caption(job_name, rows());
  document.content_type = std::string(XLSX_CONTENT_TYPE);
  document.size = size_;
  // The reader holds a plain pointer to the file, so this object must outlive every use of the
  // document.
  document.read_at = [file = file_.get()](std::uint64_t offset, char* buffer, std::size_t n) {
    return file->read_at(offset, buffer, n);
  };
  return document;
}

WallTime bangkok_now() {
  const auto now = std::chrono::system_clock::now();
  if (const TimeZonePtr zone = load_time_zone("Asia/Bangkok")) return zone->wall_time(now);
  // Bangkok has kept UTC+7 without summer time since 1920.
  const auto local = std::chrono::floor<std::chrono::seconds>(now) + std::chrono::hours(7);
  // The seven hours are added before the day is cut off, so the date is Bangkok's: 18:30:05 UTC
  // becomes 01:30:05 of the next day.
  const auto day = std::chrono::floor<std::chrono::days>(local);
  const std::chrono::hh_mm_ss clock(local - day);
  return WallTime{day, static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), 0};
}

std::string megabytes_text(std::uint64_t bytes) {
  constexpr std::uint64_t MB = 1024 * 1024;
  char text[32];
  // 52,428,800 bytes give "50 MB", but one byte more gives "50.0 MB", as only exact multiples lose
  // the decimal.
  if (bytes % MB == 0) {
    std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(bytes / MB));
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / MB);
  }
  return text;
}

namespace {

// The shared opening of the two messages below: whatever became of the file, the reader first
// learns that the text arrived.
std::string text_went(std::string_view counts, std::string_view unit) {
  return "ส่งข้อความแล้ว (" + std::string(counts) + ") → " + std::string(unit);
}

}  // namespace

std::string xlsx_not_sent_text(std::string_view counts, std::string_view unit,
                               std::string_view error) {
  return text_went(counts, unit) + " แต่ส่งไฟล์ Excel ไม่สำเร็จ: " + std::string(error);
}

std::string xlsx_not_made_text(std::string_view counts, std::string_view unit,
                               std::string_view error) {
  return text_went(counts, unit) + " แต่สร้างไฟล์ Excel ไม่ได้: " + std::string(error);
}

// For a file given up midway, whose final size is unknown, so it names the limit and the row
// reached.
std::string xlsx_stopped_text(std::uint64_t rows_written, std::uint64_t total,
                              std::uint64_t limit) {
  return "ไม่ได้แนบไฟล์ Excel: ไฟล์จะใหญ่เกินขีดจำกัด " + megabytes_text(limit) +
         " ของ Telegram จึงหยุดเขียนที่แถว " + std::to_string(rows_written) + " จาก " +
         std::to_string(total);
}

// For a file written whole, whose real size can be told.
std::string xlsx_too_large_text(std::uint64_t size, std::uint64_t limit) {
  return "ไม่ได้แนบไฟล์ Excel: ไฟล์ใหญ่ " + megabytes_text(size) + " เกินขีดจำกัด " +
         megabytes_text(limit) + " ของ Telegram";
}

}  // namespace varnock::jobs
