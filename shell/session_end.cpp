/*
 * Logs why the session ends, then retries a save that had fallen back and flushes the file log.
 */
#include "shell/session_end.h"

#include <optional>

#include "config/config_file.h"
#include "shell/activity_log.h"

namespace varnock::shell {

std::string session_end_line(ui::SessionEnd why) {
  return why == ui::SessionEnd::log_off ? "โปรแกรมปิด: Windows กำลังออกจากระบบ"
                                        : "โปรแกรมปิด: Windows กำลังปิดเครื่อง";
}

void write_what_is_held(config::Document& document) {
  // Without a file left behind, no save is owed and nothing is written.
  if (const std::optional<std::filesystem::path> behind = document.file_notes().behind_file)
    config::_safe_write_json(*behind, document);
  flush_file_logger(SESSION_END_FLUSH);
}

void close_for_session_end(ui::SessionEnd why, config::Document& document,
                           const std::function<void(const std::string&)>& logmsg) {
  // Logged before the flush, so that a line it queues for the file log is still covered.
  if (logmsg) logmsg(session_end_line(why));
  write_what_is_held(document);
}

}  // namespace varnock::shell
