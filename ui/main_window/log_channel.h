// The road of every log line of the main window: one replaceable hook, callable from any thread.
//
// The hook starts as the log pane's own writer; the activity log wraps it to mirror each line into
// the file. It is called on the thread that logs, so every hook must be safe to call from any
// thread (the pane writer hands its line to the UI thread when called elsewhere).
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace varnock::ui {

class LogChannel {
 public:
  using Hook = std::function<void(const std::string&)>;

  explicit LogChannel(Hook hook) : hook_(std::move(hook)) {}

  Hook hook() const {
    std::lock_guard lock(mutex_);
    return hook_;
  }
  void set_hook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }

  // Calls the hook in place now, outside the lock, so a hook may log or replace the hook itself.
  void log(const std::string& text) const {
    const Hook current = hook();
    if (current) current(text);
  }

 private:
  mutable std::mutex mutex_;
  Hook hook_;
};

}  // namespace varnock::ui
