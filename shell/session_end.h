// Windows ending the session (log-off, shutdown, restart) while the program runs: it writes what
// it holds and says why it ended, within the few seconds Windows gives before it ends the process
// itself.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "config/document.h"
#include "ui/widgets/system_notices.h"

namespace varnock::shell {

// How long the file log gets, at most, to write what is queued.
inline constexpr std::chrono::milliseconds SESSION_END_FLUSH{1500};

// "โปรแกรมปิด: Windows กำลังออกจากระบบ" or "โปรแกรมปิด: Windows กำลังปิดเครื่อง".
std::string session_end_line(ui::SessionEnd why);

// Writes `document` to config.json when a save of it had fallen back (a busy file is waited for
// about a second and a half at most; the fallback file keeps it otherwise), then flushes the
// process's file log. For the session's first notice, and again at its end.
void write_what_is_held(config::Document& document);

// The session ends now: logs session_end_line(`why`) through `logmsg`, then writes what is held.
// Returns within about three seconds; the caller then ends the process.
void close_for_session_end(ui::SessionEnd why, config::Document& document,
                           const std::function<void(const std::string&)>& logmsg);

}  // namespace varnock::shell
