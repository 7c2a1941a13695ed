#include "ui/main_window/window_run_host.h"

#include "ui/main_window/varnock_app.h"

namespace varnock::ui {
namespace {

struct WindowClosed {};

}  // namespace

std::optional<jobs::RunSnapshot> WindowRunHost::snapshot(const config::JobRecord& job) {
  try {
    return dispatcher_.call(
        [link = link_, job]() -> jobs::RunSnapshot {
          if (link->app == nullptr) throw WindowClosed{};
          return link->app->_take_run_snapshot(job);
        },
        snapshot_timeout_);
  } catch (const WindowClosed&) {
    return std::nullopt;
  } catch (const tk::DispatcherClosed&) {
    return std::nullopt;
  }
  // DispatchTimeout goes on to the run, which ends with its failure line.
}

void WindowRunHost::show_preview(Rows rows) noexcept {
  try {
    dispatcher_.post([link = link_, rows = std::move(rows)] {
      if (link->app != nullptr) link->app->_show_preview(rows);
    });
  } catch (...) {
    // Nothing to report to: a preview that cannot be handed over is dropped.
  }
}

void WindowRunHost::logmsg(std::string line) noexcept {
  try {
    log_->log(line);
  } catch (...) {
    // The hook reports its own failures; the run goes on.
  }
}

void WindowRunHost::run_ended(const config::JobRecord& job, jobs::RunRecord record) noexcept {
  try {
    dispatcher_.post([link = link_, job, record = std::move(record)]() mutable {
      if (link->app != nullptr) link->app->_on_run_ended(std::move(record), job);
    });
  } catch (...) {
    // The event loop has ended: the run's line is in the log file; nothing else follows.
  }
}

}  // namespace varnock::ui
