// The one way for other threads (scheduler, job runs) to reach the UI thread.
//
// Work goes through Tcl's thread event queue: each post() becomes one Tcl_Event queued at the tail
// of the UI thread's queue, so work runs in the order posted, also inside the nested event loop of
// a modal dialog or a message box. Once the event loop has ended (shutdown()), nothing posted runs
// any more: pending closures are destroyed unrun and waiting callers fail at once.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace varnock::ui::tk {

// A call() that could not get its answer from the UI thread.
class DispatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The event loop has ended (or ends while the caller waits); the work never ran.
class DispatcherClosed : public DispatchError {
 public:
  DispatcherClosed();
};
// The UI thread did not take the work up in time; the work will not run.
class DispatchTimeout : public DispatchError {
 public:
  explicit DispatchTimeout(std::chrono::milliseconds waited);
};

// A cheap, copyable handle; every copy talks to the same queue. Workers keep a copy, so the
// dispatcher's state lives as long as any thread may still use it, whatever is destroyed at exit.
class Dispatcher {
 public:
  // The UI thread may be busy for a long time (a preview query runs on it), and waiting costs a
  // worker nothing, so the default is generous: it only guards against a UI thread that is gone
  // without shutdown() having been called.
  static constexpr std::chrono::milliseconds default_call_timeout = std::chrono::minutes(15);

  // Binds to the calling thread, which must be the UI thread with its Tcl notifier running.
  // `report` receives the message of an exception escaping posted work (on the UI thread).
  explicit Dispatcher(std::function<void(const std::string&)> report = {});

  // Queues `fn` to run on the UI thread and returns at once. From the UI thread itself the work is
  // queued too (it runs after the current event). Returns false, dropping `fn` unrun, after
  // shutdown().
  bool post(std::function<void()> fn) const;

  // Runs `fn` (copyable) on the UI thread and returns its result, or rethrows its exception, in the
  // caller.
  // On the UI thread it runs `fn` directly. Throws DispatcherClosed / DispatchTimeout when the work
  // cannot run; work already begun on the UI thread is always waited for, so `fn` may refer to the
  // caller's locals.
  template <class F>
  std::invoke_result_t<F&> call(F fn,
                                std::chrono::milliseconds timeout = default_call_timeout) const;

  // The event loop is gone: refuse new work, destroy queued work unrun and wake every waiting
  // call(). Call it on the UI thread (work queued there is removed from Tcl's queue at once);
  // idempotent.
  void shutdown() const;

  bool is_open() const;
  bool on_ui_thread() const;

 private:
  friend struct DispatcherEvents;
  struct State;
  struct Reply {
    bool started = false;
    bool done = false;
    bool abandoned = false;
    std::exception_ptr error;
  };
  template <class R>
  struct ValueReply : Reply {
    std::optional<R> value;
  };

  void call_and_wait(const std::shared_ptr<Reply>& reply, std::function<void()> work,
                     std::chrono::milliseconds timeout) const;

  std::shared_ptr<State> state_;
};

template <class F>
std::invoke_result_t<F&> Dispatcher::call(F fn, std::chrono::milliseconds timeout) const {
  using R = std::invoke_result_t<F&>;
  static_assert(!std::is_reference_v<R>, "call() hands back values, not references");
  if (on_ui_thread()) return fn();
  if constexpr (std::is_void_v<R>) {
    auto reply = std::make_shared<Reply>();
    call_and_wait(reply, std::function<void()>(std::move(fn)), timeout);
  } else {
    auto reply = std::make_shared<ValueReply<R>>();
    call_and_wait(
        reply, [reply, fn = std::move(fn)]() mutable { reply->value.emplace(fn()); }, timeout);
    return std::move(*reply->value);
  }
}

}  // namespace varnock::ui::tk
