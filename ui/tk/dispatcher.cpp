#include "ui/tk/dispatcher.h"

#include <tcl.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace varnock::ui::tk {

struct Dispatcher::State {
  Tcl_ThreadId thread = Tcl_GetCurrentThread();
  std::function<void(const std::string&)> report;
  // Guards `closed`, every Reply, and the queueing itself: an event is queued only while the
  // dispatcher is open, so shutdown() on the UI thread finds every event that will ever exist.
  std::mutex mutex;
  std::condition_variable replied;
  bool closed = false;
};

DispatcherClosed::DispatcherClosed()
    : DispatchError("the user interface has closed; the request was not carried out") {}

DispatchTimeout::DispatchTimeout(std::chrono::milliseconds waited)
    : DispatchError("the user interface did not take up the request within " +
                    std::to_string(waited.count()) + " ms; it was not carried out") {}

// The Tcl side of the dispatcher: the queued event, its proc and the sweep at shutdown.
struct DispatcherEvents {
  // The C++ side of one queued event.
  struct Work {
    std::shared_ptr<Dispatcher::State> state;
    std::function<void()> fn;
  };

  // Tcl frees a queued event with ckfree once it has been serviced (or deleted), so the event
  // itself must come from ckalloc and hold nothing that needs a destructor: only the header Tcl
  // reads and a pointer to the Work, which the event proc or shutdown() takes back.
  struct WorkEvent {
    Tcl_Event header;
    Work* work;
  };

  static int run(Tcl_Event* event, int flags) {
    // Only the general event loop (vwait, update, the main loop, a dialog's nested loop) runs
    // work; `update idletasks` and other partial passes leave it queued.
    if ((flags & TCL_WINDOW_EVENTS) == 0) return 0;
    auto* work_event = reinterpret_cast<WorkEvent*>(event);
    const std::unique_ptr<Work> work(std::exchange(work_event->work, nullptr));
    Dispatcher::State* state = work->state.get();
    {
      const std::lock_guard lock(state->mutex);
      if (state->closed) return 1;
    }
    // Nothing may unwind into Tcl's C frames.
    try {
      work->fn();
    } catch (const std::exception& e) {
      report(*state, e.what());
    } catch (...) {
      report(*state, "unknown C++ exception in work posted to the user interface");
    }
    return 1;
  }

  static void report(Dispatcher::State& state, const std::string& message) noexcept {
    if (!state.report) return;
    try {
      state.report(message);
    } catch (...) {
      // Reporting is best effort; the event loop must go on.
    }
  }

  // Collects (at shutdown) the pending events of one dispatcher; Tcl unlinks and frees each event
  // for which this returns 1. The Work is destroyed later, outside Tcl's queue lock.
  struct Sweep {
    const Dispatcher::State* state;
    std::vector<std::unique_ptr<Work>> taken;
  };
  static int sweep(Tcl_Event* event, ClientData data) {
    if (event->proc != &run) return 0;  // not ours, or being serviced right now (proc is NULL)
    auto* work_event = reinterpret_cast<WorkEvent*>(event);
    auto* sweep = static_cast<Sweep*>(data);
    if (work_event->work == nullptr || work_event->work->state.get() != sweep->state) return 0;
    sweep->taken.emplace_back(std::exchange(work_event->work, nullptr));
    return 1;
  }

  static void queue(Tcl_ThreadId thread, std::unique_ptr<Work> work) {
    void* memory = ckalloc(sizeof(WorkEvent));
    auto* event = new (memory) WorkEvent{};
    event->header.proc = &run;
    event->header.nextPtr = nullptr;
    event->work = work.release();
    Tcl_ThreadQueueEvent(thread, &event->header, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(thread);
  }
};

Dispatcher::Dispatcher(std::function<void(const std::string&)> report)
    : state_(std::make_shared<State>()) {
  state_->report = std::move(report);
}

bool Dispatcher::post(std::function<void()> fn) const {
  auto work =
      std::make_unique<DispatcherEvents::Work>(DispatcherEvents::Work{state_, std::move(fn)});
  const std::lock_guard lock(state_->mutex);
  if (state_->closed) return false;  // `work` is destroyed after the lock is released
  DispatcherEvents::queue(state_->thread, std::move(work));
  return true;
}

void Dispatcher::call_and_wait(const std::shared_ptr<Reply>& reply, std::function<void()> work,
                               std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const std::shared_ptr<State> state = state_;
  const bool queued = post([state, reply, work = std::move(work)] {
    {
      const std::lock_guard lock(state->mutex);
      if (reply->abandoned) return;
      reply->started = true;
    }
    try {
      work();
    } catch (...) {
      reply->error = std::current_exception();
    }
    {
      const std::lock_guard lock(state->mutex);
      reply->done = true;
    }
    state->replied.notify_all();
  });
  if (!queued) throw DispatcherClosed();

  std::unique_lock lock(state->mutex);
  state->replied.wait_until(lock, deadline,
                            [&] { return reply->done || (state->closed && !reply->started); });
  // Work under way on the UI thread may use the caller's locals: always let it finish.
  if (reply->started) state->replied.wait(lock, [&] { return reply->done; });
  if (!reply->done) {
    reply->abandoned = true;
    if (state->closed) throw DispatcherClosed();
    throw DispatchTimeout(timeout);
  }
  // The caller takes the only reference to the exception, so it is not released later on the UI
  // thread while the caller still handles it.
  const std::exception_ptr error = std::exchange(reply->error, nullptr);
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void Dispatcher::shutdown() const {
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    state_->closed = true;
  }
  state_->replied.notify_all();
  if (on_ui_thread()) {
    DispatcherEvents::Sweep sweep{state_.get(), {}};
    Tcl_DeleteEvents(&DispatcherEvents::sweep, &sweep);
    // sweep.taken is destroyed here, after Tcl has released its queue lock.
  }
}

bool Dispatcher::is_open() const {
  const std::lock_guard lock(state_->mutex);
  return !state_->closed;
}

bool Dispatcher::on_ui_thread() const {
  return Tcl_GetCurrentThread() == state_->thread;
}

}  // namespace varnock::ui::tk
