// What the system tells a program's window about the computer and the user's session: the
// computer going to sleep and waking, and Windows ending the session (log-off or shutdown).
//
// On Windows these arrive as window messages to every top-level window. Tk 8.6 handles none of
// them itself except WM_QUERYENDSESSION, which it turns into the toplevel's WM_SAVE_YOURSELF
// protocol (losing whether the user logs off or the computer shuts down) before the default
// answer; WM_ENDSESSION and WM_POWERBROADCAST go straight to the default. So the toplevel's frame
// window is subclassed (SetWindowSubclass) to hear them, each passed on unchanged. X11 delivers
// none of them: there the listener hears nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/tk/interp.h"

namespace varnock::ui {

enum class SessionEnd { log_off, shut_down };

// Each is called on the UI thread, inside the system's message; an empty one is skipped.
struct SystemNoticeHandlers {
  std::function<void()> suspending;  // the computer is about to sleep
  std::function<void()> resumed;     // it woke (may come twice for one wake-up)
  // Windows asks whether the session may end; the answer is always yes, so this is the moment to
  // write what is held, since a later program may still refuse and the session go on.
  std::function<void()> session_may_end;
  // The session ends now: the process may be ended any time after this returns.
  std::function<void(SessionEnd)> session_ends;
};

class SystemNotices {
 public:
  // Listens on the frame window of `toplevel`, and on the next one when Tk makes it another. Tk
  // makes a toplevel's first frame when it is first mapped or given its icon; before that the
  // listener hears nothing. Throws tk::TclError when `toplevel` is no toplevel.
  SystemNotices(tk::Interp& interp, const std::string& toplevel, SystemNoticeHandlers handlers);
  ~SystemNotices();
  SystemNotices(const SystemNotices&) = delete;
  SystemNotices& operator=(const SystemNotices&) = delete;

  // Whether the system's notices reach the handlers here (false on X11).
  bool listening() const;

  struct Hook;  // the platform's own state

 private:
  std::unique_ptr<Hook> hook_;
};

}  // namespace varnock::ui
