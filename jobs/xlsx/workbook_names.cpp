#include "jobs/xlsx/workbook_names.h"

#include <cstdio>

#include "util/ascii_text.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnock::jobs {
namespace {

constexpr std::size_t FILE_NAME_LIMIT = 100;  // code points of the job name's part
constexpr std::size_t CAPTION_LIMIT = 1024;

bool forbidden_in_sheet_name(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || cp == '[' || cp == ']' || cp == ':' || cp == '*' || cp == '?' ||
         cp == '/' || cp == '\\';
}

bool forbidden_in_file_name(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || cp == '<' || cp == '>' || cp == ':' || cp == '"' || cp == '/' ||
         cp == '\\' || cp == '|' || cp == '?' || cp == '*';
}

// Each code point that `forbidden` names becomes "_"; at most `limit` units, where a code point
// counts 2 when `utf16` and beyond U+FFFF, else 1.
std::string replaced_and_cut(std::string_view text, bool (*forbidden)(char32_t), std::size_t limit,
                             bool utf16) {
  std::string out;
  std::size_t used = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = util::next_code_point(text, pos);
    const std::size_t units = utf16 && cp > 0xFFFF ? 2 : 1;
    if (used + units > limit) break;
    if (forbidden(cp)) cp = '_';
    util::append_utf8(out, cp);
    used += units;
  }
  return out;
}

}  // namespace

std::string excel_sheet_name(std::string_view job_name, std::uint64_t number) {
  const std::string suffix = number > 1 ? " (" + std::to_string(number) + ")" : std::string();
  std::string base = util::trim(job_name);
  if (base.empty()) base = "Sheet";
  if (util::ascii_lower(base) == "history") base += "_";
  base =
      replaced_and_cut(base, forbidden_in_sheet_name, EXCEL_SHEET_NAME_LIMIT - suffix.size(), true);
  if (base.starts_with('\'')) base.front() = '_';
  if (base.ends_with('\'')) base.back() = '_';
  return base + suffix;
}

std::string workbook_file_name(std::string_view job_name, const WallTime& bangkok_now) {
  std::string base =
      util::trim(replaced_and_cut(job_name, forbidden_in_file_name, FILE_NAME_LIMIT, false));
  // Windows drops trailing dots and blanks from a file name.
  while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.pop_back();
  if (base.empty()) base = "Varnock";
  const std::chrono::year_month_day date(bangkok_now.date);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, " %04d-%02u-%02u %02d%02d.xlsx", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                bangkok_now.hour, bangkok_now.minute);
  return base + stamp;
}

std::string workbook_caption(std::string_view job_name, std::uint64_t rows) {
  const std::string tail = " (" + std::to_string(rows) + " แถว)";
  const std::size_t room = CAPTION_LIMIT - util::count_code_points(tail);
  std::string name = replaced_and_cut(
      job_name, [](char32_t) { return false; }, room, false);
  name = util::trim(name);
  return name.empty() ? tail.substr(1) : name + tail;
}

}  // namespace varnock::jobs
