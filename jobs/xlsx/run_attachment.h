// The whole result of a run as an Excel file beside its message ("attach_xlsx"): the workbook is
// written while the rows stream in, then sent after the text through the same bot session.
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
#include "jobs/xlsx/result_workbook.h"
#include "jobs/xlsx/workbook_file.h"

namespace varnock::jobs {

// Where a run writes its workbook and the limits it keeps; tests lower the limits.
struct AttachmentSettings {
  std::filesystem::path folder;  // the application folder
  std::uint64_t sheet_rows = EXCEL_SHEET_ROWS;
  std::uint64_t max_bytes = connectors::TELEGRAM_DOCUMENT_LIMIT;
};

class RunAttachment {
 public:
  // Creates the temporary file and the workbook; never throws: a failure is kept and told by
  // failure(), and the run's text still goes.
  RunAttachment(const AttachmentSettings& settings, std::string_view job_name) noexcept;
  ~RunAttachment();  // the temporary file goes with it, whatever happened
  RunAttachment(const RunAttachment&) = delete;
  RunAttachment& operator=(const RunAttachment&) = delete;

  // Where the rows go while they stream in; nullptr when the workbook could not be set up.
  connectors::RowSink* sink();

  // After the query: writes the file and holds it for sending. Never throws.
  void finish() noexcept;

  // Why there is no file to send (empty when there is one, or when it is only too large).
  const std::string& failure() const { return failure_; }
  // The file was written but is larger than a bot may send.
  bool too_large() const { return failure_.empty() && size_ > settings_.max_bytes; }
  std::uint64_t max_bytes() const { return settings_.max_bytes; }
  std::uint64_t size() const { return size_; }
  std::uint64_t rows() const { return workbook_ ? workbook_->rows() : 0; }

  // The file to send after the text (only when finish() succeeded and it is not too large).
  connectors::OutgoingDocument document(std::string_view job_name, const WallTime& bangkok_now);

 private:
  AttachmentSettings settings_;
  std::unique_ptr<WorkbookFile> file_;
  std::unique_ptr<ResultWorkbook> workbook_;
  std::uint64_t size_ = 0;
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

// The Bangkok wall clock now, for the file's name.
WallTime bangkok_now();

// "12.3 MB" (1 MB = 1,048,576 bytes, one decimal; "50 MB" when whole).
std::string megabytes_text(std::uint64_t bytes);

}  // namespace varnock::jobs
