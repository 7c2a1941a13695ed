// The run history's file, runs.jsonl in the log folder beside app.log: written by a file logger
// of its own (plain lines, rotated at midnight and kept like app.log), read at start.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "jobs/run_record.h"
#include "shell/file_logger.h"

namespace varnock::shell {

// A logger for runs.jsonl in `folder`, opened; nothing when the file cannot be opened (the run
// log says so through `notice`, and the runs go on without a history).
std::unique_ptr<FileLogger> open_run_history(const std::filesystem::path& folder,
                                             const FileLogger::Notice& notice);

// Appends the record as one line; its texts pass the secret filter first.
void write_run_history(FileLogger& history, jobs::RunRecord record);

// Every readable record of the history in `folder`, oldest first: the dated backups, then the
// current file. A file that cannot be read and a damaged line are skipped.
std::vector<jobs::RunRecord> read_run_history_files(const std::filesystem::path& folder);

}  // namespace varnock::shell
