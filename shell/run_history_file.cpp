#include "shell/run_history_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "jobs/run_history.h"
#include "util/secret_filter.h"

namespace varnock::shell {

namespace fs = std::filesystem;

std::unique_ptr<FileLogger> open_run_history(const fs::path& folder,
                                             const FileLogger::Notice& notice) {
  FileLoggerOptions options;
  options.file_name = std::string(jobs::RUN_HISTORY_FILE);
  options.plain = true;
  auto history = std::make_unique<FileLogger>(folder, system_log_clock(), std::move(options));
  try {
    history->open();
  } catch (const LogFileError& failure) {
    if (notice) notice(std::string("บันทึกประวัติการทำงานไม่ได้: ") + failure.what());
    return nullptr;
  }
  if (notice) history->set_notice(notice);
  return history;
}

void write_run_history(FileLogger& history, jobs::RunRecord record) {
  const util::SecretFilter& filter = util::process_secret_filter();
  record.failure = filter.scrub(record.failure);
  record.line = filter.scrub(record.line);
  record.job = filter.scrub(record.job);
  history.info(jobs::run_history_line(record));
}

std::vector<jobs::RunRecord> read_run_history_files(const fs::path& folder) {
  const std::string name(jobs::RUN_HISTORY_FILE);
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() > name.size() + 1 && file.starts_with(name + ".")) files.push_back(it->path());
  }
  // Backups are named by their day, so their names sort in time.
  std::sort(files.begin(), files.end());
  files.push_back(folder / name);

  std::vector<jobs::RunRecord> records;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<jobs::RunRecord> read = jobs::read_run_history(text);
    records.insert(records.end(), std::make_move_iterator(read.begin()),
                   std::make_move_iterator(read.end()));
  }
  return records;
}

}  // namespace varnock::shell
