// Names around a run's workbook: its sheets, the file name the chat shows, the caption.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jobs/schedule_zone.h"

namespace varnock::jobs {

// Excel's own limit on a sheet name, in UTF-16 units.
inline constexpr std::size_t EXCEL_SHEET_NAME_LIMIT = 31;

// Sheet `number` (1, 2, ...) of a job's workbook: the job name with the characters Excel forbids
// ([ ] : * ? / \ and control characters) and a leading or trailing apostrophe replaced by "_",
// cut to Excel's 31 units with " (2)", " (3)", ... after it from the second sheet on. An empty
// name gives "Sheet"; Excel's reserved "History" gets a "_".
std::string excel_sheet_name(std::string_view job_name, std::uint64_t number);

// "{job name} YYYY-MM-DD HHMM.xlsx", the time as the Bangkok wall clock shows it. Characters that
// no Windows file name may hold become "_"; the name is cut to 100 characters; an empty name
// gives "Varnock".
std::string workbook_file_name(std::string_view job_name, const WallTime& bangkok_now);

// "{job name} ({rows} แถว)", cut to Telegram's 1024 characters of a caption.
std::string workbook_caption(std::string_view job_name, std::uint64_t rows);

}  // namespace varnock::jobs
