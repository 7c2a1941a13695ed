// Mirroring of the main window's log pane into the file log.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <utility>

#include "shell/activity_log.h"
#include "shell/file_logger.h"

namespace varnock::shell {

// The main window's log operation: appends one line to the log pane.
using LogMessageFn = std::function<void(const std::string&)>;

// A window whose log operation can be replaced: logmsg_hook() gives the operation that its
// logmsg goes through (empty when it has none), set_logmsg_hook() puts another in its place, so
// that every later logmsg call on that window, from any thread or Part, goes through it.
template <class App>
concept LogHookHost = requires(App& app, LogMessageFn fn) {
  { app.logmsg_hook() } -> std::convertible_to<LogMessageFn>;
  app.set_logmsg_hook(std::move(fn));
};

// The file message of a pane line: every CR and LF becomes one blank, then white space is
// trimmed at both ends.
std::string _flatten_log_line(const std::string& line);

// The mirroring wrapper around `original`: masks every secret the program knows
// (util/secret_filter.h), writes the flattened line at INFO (a failure is ignored), then hands the
// masked line to `original`; when that throws, writes "GUI log failed" at ERROR with the failure's
// description, and the caller sees nothing. `logger` must outlive the returned operation.
LogMessageFn _wrapped(FileLogger& logger, LogMessageFn original);

// _wrapped, and the logger's own notices (the file failed, the file takes writes again) go the
// same way: onto the pane and into the file, where they wait with the other records.
LogMessageFn _mirrored(FileLogger& logger, LogMessageFn original);

// The window's log operation `original` mirrored into the process-wide file logger; `original`
// itself when the log file cannot be opened (the window then runs with its pane alone). For a
// window that logs while it is being built, before patch_logging could reach it.
LogMessageFn mirror_into_file_log(LogMessageFn original);

// Starts mirroring `app`'s log into `logger`. A window without a log operation is left as it is.
template <LogHookHost App>
void patch_logging(App& app, FileLogger& logger) {
  LogMessageFn original = app.logmsg_hook();
  if (!original) return;
  app.set_logmsg_hook(_mirrored(logger, std::move(original)));
}

// Starts mirroring `app`'s log into the process-wide file logger. Throws LogFileError when the
// log file cannot be opened; the window is then left untouched.
template <LogHookHost App>
void patch_logging(App& app) {
  patch_logging(app, init_file_logger());
}

}  // namespace varnock::shell
