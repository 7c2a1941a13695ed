// The main window as the host of job runs, over the UI thread's dispatcher.
#pragma once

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
                std::shared_ptr<const LogChannel> log)
      : dispatcher_(std::move(dispatcher)), link_(std::move(link)), log_(std::move(log)) {}

  std::optional<jobs::RunSnapshot> snapshot(const config::JobRecord& job) override;
  void show_preview(Rows rows) noexcept override;
  // Goes through the window's log hook on the worker's own thread, so the time stamp is taken now.
  void logmsg(std::string line) noexcept override;

 private:
  tk::Dispatcher dispatcher_;
  std::shared_ptr<const WindowLink> link_;
  std::shared_ptr<const LogChannel> log_;
};

}  // namespace varnock::ui
