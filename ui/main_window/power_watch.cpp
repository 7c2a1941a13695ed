#include "ui/main_window/power_watch.h"

#include <optional>
#include <utility>

#include "jobs/sleep_line.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::ui {

using jobs::Clock;

// Read and written on the UI thread only.
struct PowerWatch::State {
  jobs::Scheduler& scheduler;
  LogFn logmsg;
  std::optional<Clock::time_point> suspended_at;
  std::optional<std::pair<Clock::time_point, Clock::time_point>> last_told;

  void tell(Clock::time_point from, Clock::time_point to) {
    // The two reports of one sleep overlap: the notice's ends are exact, the scheduler's are
    // shifted by however late its look came, less than a nap.
    if (last_told && from <= last_told->second && to >= last_told->first) return;
    last_told = {from, to};
    if (logmsg) logmsg(jobs::sleep_line(from, to, to));
  }

  void suspending() { suspended_at = scheduler.clock()->now(); }

  void resumed() {
    const Clock::time_point now = scheduler.clock()->now();
    if (suspended_at && now - *suspended_at > jobs::SLEEP_NOTICE) tell(*suspended_at, now);
    suspended_at.reset();
    scheduler.wake();
  }
};

namespace {

SystemNoticeHandlers sleep_handlers(const std::shared_ptr<PowerWatch::State>& state) {
  SystemNoticeHandlers handlers;
  handlers.suspending = [state] { state->suspending(); };
  handlers.resumed = [state] { state->resumed(); };
  return handlers;
}

}  // namespace

PowerWatch::PowerWatch(tk::Interp& interp, const std::string& toplevel, jobs::Scheduler& scheduler,
                       LogFn logmsg)
    : state_(std::make_shared<State>(State{scheduler, std::move(logmsg), {}, {}})),
      notices_(interp, toplevel, sleep_handlers(state_)) {
  scheduler.set_sleep_handler([state = state_, dispatcher = interp.dispatcher()](
                                  Clock::time_point from, Clock::time_point to) {
    // Nothing is posted once the event loop has ended: there is no log left to write to.
    dispatcher.post([state, from, to] { state->tell(from, to); });
  });
}

std::unique_ptr<PowerWatch> watch_power(tk::Interp& root, std::shared_ptr<const WindowLink> link,
                                        jobs::Scheduler& scheduler) {
  return std::make_unique<PowerWatch>(root, ".", scheduler,
                                      [link = std::move(link)](const std::string& line) {
                                        if (link->app != nullptr) link->app->logmsg(line);
                                      });
}

}  // namespace varnock::ui
