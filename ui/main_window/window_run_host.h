// The main window as the host of job runs, over the UI thread's dispatcher.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "jobs/run_host.h"
#include "ui/main_window/log_channel.h"
#include "ui/main_window/window_link.h"
#include "ui/tk/dispatcher.h"

namespace varnock::ui {

// Runs hold it through a shared_ptr and may outlive the window: once the window is gone (the link
// is cleared) or the event loop has ended, snapshots come back empty and previews are dropped.
class WindowRunHost final : public jobs::RunHost {
 public:
  WindowRunHost(tk::Dispatcher dispatcher, std::shared_ptr<const WindowLink> link,
                std::shared_ptr<const LogChannel> log,
                std::chrono::milliseconds snapshot_timeout = tk::Dispatcher::default_call_timeout)
      : dispatcher_(std::move(dispatcher)),
        link_(std::move(link)),
        log_(std::move(log)),
        snapshot_timeout_(snapshot_timeout) {}

  // Nothing once the window or the event loop is gone. A UI thread that does not take the request
  // up within the time-out is a failure of the run (its line goes to the log file at once and to
  // the pane when the UI thread is free again), not a quiet end.
  std::optional<jobs::RunSnapshot> snapshot(const config::JobRecord& job) override;
  void show_preview(Rows rows) noexcept override;
  // Goes through the window's log hook on the worker's own thread, so the time stamp is taken now.
  void logmsg(std::string line) noexcept override;
  // Handed to the window on the UI thread (VarnockApp::_on_run_ended).
  void run_ended(const config::JobRecord& job, jobs::RunRecord record) noexcept override;

 private:
  tk::Dispatcher dispatcher_;
  std::shared_ptr<const WindowLink> link_;
  std::shared_ptr<const LogChannel> log_;
  std::chrono::milliseconds snapshot_timeout_;
};

}  // namespace varnock::ui
