#include "jobs/run_queue.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace varnock::jobs {

RunQueue::RunQueue(std::size_t limit)
    : state_(std::make_shared<State>(std::max<std::size_t>(limit, 1))) {}

void RunQueue::submit(std::function<void()> work) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running >= state_->limit) {
      state_->waiting.push_back(std::move(work));
      return;
    }
    ++state_->running;
  }
  // Shared, so that a thread that cannot start does not take the work down with it.
  auto shared_work = std::make_shared<std::function<void()>>(std::move(work));
  try {
    std::thread([state = state_, shared_work] { drain(state, std::move(*shared_work)); }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(state_->mutex);
    --state_->running;
    if (state_->running == 0) throw;
    state_->waiting.push_back(std::move(*shared_work));  // a running worker takes it up
  }
}

void RunQueue::drain(const std::shared_ptr<State>& state, std::function<void()> first) noexcept {
  std::function<void()> work = std::move(first);
  for (;;) {
    try {
      work();
    } catch (...) {
      // A run reports its own failures; nothing may end the worker with work still waiting.
    }
    std::lock_guard lock(state->mutex);
    if (state->waiting.empty()) {
      --state->running;
      return;
    }
    work = std::move(state->waiting.front());
    state->waiting.pop_front();
  }
}

std::size_t RunQueue::running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

std::size_t RunQueue::waiting() const {
  std::lock_guard lock(state_->mutex);
  return state_->waiting.size();
}

}  // namespace varnock::jobs
