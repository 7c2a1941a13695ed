// The program's one file logger ("varnock", level INFO), writing "app.log" in the folder "logs"
// of the application folder.
#pragma once

#include <chrono>
#include <filesystem>

#include "shell/file_logger.h"

namespace varnock::shell {

// The folder "logs" under the application folder, created with any missing parents. When it
// cannot be created, the same path is built afresh from APPDATA (or the home folder) without
// creating anything; opening the log file there then fails.
std::filesystem::path _get_logs_dir();

// The process-wide file logger, created on the first call. The call that gives it its output
// opens the file in _get_logs_dir() and writes "Program started"; every later call returns the
// same logger untouched. Throws LogFileError when the file cannot be opened; the logger stays
// without output and a later call tries again. Safe to call from any thread.
FileLogger& init_file_logger();

// Writes what the process-wide logger still has queued, waiting at most `limit`: the process
// ends without destroying it. True when everything is in the file (or there is no logger).
bool flush_file_logger(std::chrono::milliseconds limit);

}  // namespace varnock::shell
