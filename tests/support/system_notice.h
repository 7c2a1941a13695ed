// The system's notices of sleep and of the session's end, sent to a toplevel's frame window as
// Windows sends them, for tests.
#pragma once

#include <string>

#include "ui/tk/interp.h"

namespace varnock::test {

enum class SystemNotice {
  suspend,           // WM_POWERBROADCAST PBT_APMSUSPEND
  resume_automatic,  // WM_POWERBROADCAST PBT_APMRESUMEAUTOMATIC
  resume_by_user,    // WM_POWERBROADCAST PBT_APMRESUMESUSPEND
  query_log_off,     // WM_QUERYENDSESSION, ENDSESSION_LOGOFF
  end_log_off,       // WM_ENDSESSION TRUE, ENDSESSION_LOGOFF
  query_shut_down,   // WM_QUERYENDSESSION, 0
  end_shut_down,     // WM_ENDSESSION TRUE, 0
  end_called_off,    // WM_ENDSESSION FALSE: another program refused, the session goes on
};

// Sends `notice` to the frame window of `toplevel` and returns once it was handled; false where
// the system has no such notices (X11).
bool send_system_notice(ui::tk::Interp& interp, const std::string& toplevel, SystemNotice notice);

}  // namespace varnock::test
