// What the main window does about the computer's sleep: the scheduler looks at its entries as soon
// as the system says the computer woke, and the log gets one line per sleep. The system's notices
// give the exact ends where they come (Windows); the scheduler's clock-jump check gives them
// everywhere else, a nap late at most. When both tell of one sleep, the first told is logged.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "jobs/scheduler.h"
#include "ui/main_window/window_link.h"
#include "ui/tk/interp.h"
#include "ui/widgets/system_notices.h"

namespace varnock::ui {

class PowerWatch {
 public:
  using LogFn = std::function<void(const std::string&)>;

  // Sets `scheduler`'s sleep handler and listens on `toplevel`'s system notices. `scheduler` must
  // outlive this object; `logmsg` is called on the UI thread.
  PowerWatch(tk::Interp& interp, const std::string& toplevel, jobs::Scheduler& scheduler,
             LogFn logmsg);
  PowerWatch(const PowerWatch&) = delete;
  PowerWatch& operator=(const PowerWatch&) = delete;

  // Whether the system's sleep notices reach this watch (Windows).
  bool listening() const { return notices_.listening(); }

  struct State;

 private:
  std::shared_ptr<State> state_;  // shared with the work the scheduler hands to the UI thread
  SystemNotices notices_;
};

// The main window's watch: over its root toplevel and its scheduler, logging into its log while
// the window lives.
std::unique_ptr<PowerWatch> watch_power(tk::Interp& root, std::shared_ptr<const WindowLink> link,
                                        jobs::Scheduler& scheduler);

}  // namespace varnock::ui
