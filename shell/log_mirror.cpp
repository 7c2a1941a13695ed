#include "shell/log_mirror.h"

#include <exception>

#include "util/secret_filter.h"
#include "util/text.h"

namespace varnock::shell {

std::string _flatten_log_line(const std::string& line) {
  std::string flat = line;
  for (char& c : flat)
    if (c == '\r' || c == '\n') c = ' ';
  return util::trim(flat);
}

LogMessageFn _wrapped(FileLogger& logger, LogMessageFn original) {
  return [&logger, original = std::move(original)](const std::string& raw_line) {
    // The last step before the pane and the file: a library's text may quote a secret.
    const util::SecretFilter& secrets = util::process_secret_filter();
    const std::string line = secrets.scrub(raw_line);
    // The file first: a pane that fails must not cost the durable copy.
    try {
      logger.info(_flatten_log_line(line));
    } catch (...) {
      // out of memory while flattening: the pane still gets the line
    }
    try {
      original(line);
    } catch (const std::exception& e) {
      logger.error("GUI log failed", secrets.scrub(e.what()));
    } catch (...) {
      logger.error("GUI log failed", "unknown failure");
    }
  };
}

LogMessageFn _mirrored(FileLogger& logger, LogMessageFn original) {
  LogMessageFn mirrored = _wrapped(logger, std::move(original));
  logger.set_notice(mirrored);
  return mirrored;
}

LogMessageFn mirror_into_file_log(LogMessageFn original) {
  if (!original) return original;
  try {
    return _mirrored(init_file_logger(), original);
  } catch (const std::exception&) {
    return original;
  }
}

}  // namespace varnock::shell
