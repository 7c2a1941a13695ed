// The whole result of a run as an Excel file beside its message ("attach_xlsx"): the rows go to a
// spool while the query is read, the workbook is written from it once the connection is closed,
// then sent after the text through the same bot session.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "connectors/query_runner.h"
#include "connectors/telegram.h"
#include "jobs/schedule_zone.h"
#include "jobs/xlsx/result_spool.h"
#include "jobs/xlsx/result_workbook.h"
#include "jobs/xlsx/workbook_file.h"

namespace varnock::jobs {

// Where a run writes its workbook and the limits it keeps; tests lower the limits.
struct AttachmentSettings {
  std::filesystem::path folder;  // the application folder
  std::uint64_t sheet_rows = EXCEL_SHEET_ROWS;
  std::uint64_t max_bytes = connectors::TELEGRAM_DOCUMENT_LIMIT;
  FreeSpaceProbe free_space;  // the system's when empty
};

class RunAttachment {
 public:
  // Creates the spool; never throws: a failure is kept and told by failure(), and the run's text
  // still goes.
  RunAttachment(const AttachmentSettings& settings, std::string_view job_name) noexcept;
  ~RunAttachment();  // every scratch file goes with it, whatever happened
  RunAttachment(const RunAttachment&) = delete;
  RunAttachment& operator=(const RunAttachment&) = delete;

  // Where the rows go while the query is read; nullptr when the spool could not be made.
  connectors::RawRowSink* sink();

  // After the query, with the connection closed: writes the file from the spool, with `chart` on
  // its first sheet when given, and holds it for sending. Never throws.
  void finish(const WorkbookChart* chart = nullptr) noexcept;

  // Why there is no file to send (empty when there is one, or when it is only too large).
  const std::string& failure() const { return failure_; }
  // The file is larger than a bot may send: written whole, or stopped as soon as it was sure to.
  bool too_large() const {
    return failure_.empty() && (over_limit_ || size_ > settings_.max_bytes);
  }
  // Stopped before its end: size() is unknown, rows() were written.
  bool over_limit() const { return over_limit_; }
  std::uint64_t max_bytes() const { return settings_.max_bytes; }
  std::uint64_t size() const { return size_; }
  std::uint64_t rows() const { return rows_; }

  // The file to send after the text (only when finish() succeeded and it is not too large).
  connectors::OutgoingDocument document(std::string_view job_name, const WallTime& bangkok_now);

 private:
  void write_workbook(const WorkbookChart* chart);

  AttachmentSettings settings_;
  std::string job_name_;
  std::unique_ptr<ResultSpool> spool_;
  std::unique_ptr<WorkbookFile> file_;
  std::uint64_t size_ = 0;
  std::uint64_t rows_ = 0;
  bool over_limit_ = false;
  std::string failure_;
};

// What a run's one line says of its file, after "ส่งแล้ว (200/350 แถว" or as its failure.
// The text went, the file did not: "ส่งข้อความแล้ว (200/350 แถว) → {unit} แต่ส่งไฟล์ Excel ไม่สำเร็จ: ..."
std::string xlsx_not_sent_text(std::string_view counts, std::string_view unit,
                               std::string_view error);
// The file could not be written: "ส่งข้อความแล้ว (...) → {unit} แต่สร้างไฟล์ Excel ไม่ได้: ..."
std::string xlsx_not_made_text(std::string_view counts, std::string_view unit,
                               std::string_view error);
// "ไม่ได้แนบไฟล์ Excel: ไฟล์ใหญ่ 73.4 MB เกินขีดจำกัด 50 MB ของ Telegram"
std::string xlsx_too_large_text(std::uint64_t size, std::uint64_t limit);
// "ไม่ได้แนบไฟล์ Excel: ไฟล์จะใหญ่เกินขีดจำกัด 50 MB ของ Telegram จึงหยุดเขียนที่แถว 850000 จาก 1000000"
std::string xlsx_stopped_text(std::uint64_t rows_written, std::uint64_t total, std::uint64_t limit);

// The Bangkok wall clock now, for the file's name.
WallTime bangkok_now();

// "12.3 MB" (1 MB = 1,048,576 bytes, one decimal; "50 MB" when whole).
std::string megabytes_text(std::uint64_t bytes);

}  // namespace varnock::jobs
