#include "jobs/scheduler.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace varnock::jobs {
namespace {

// An entry added within this moment after one of its fire times, before the thread has looked at
// that time, still fires for it: a reschedule that races the fire of a job's minute does not lose
// that minute.
constexpr std::chrono::seconds ADD_LOOKBACK{1};

constexpr Clock::duration TICK{1};

// Counting the skipped times of an every-minute entry after years asleep must still end quickly.
constexpr std::uint64_t MAX_COUNTED_MISSES = 1'000'000;

// The fire times of `trigger` from `first` (itself one) up to, not including, `end`.
std::uint64_t fire_times_before(const Trigger& trigger, Clock::time_point first,
                                Clock::time_point end) {
  std::uint64_t count = 0;
  for (Clock::time_point t = first; t < end && count < MAX_COUNTED_MISSES;
       t = trigger.next_after(t))
    ++count;
  return count;
}

}  // namespace

Scheduler::Scheduler(std::shared_ptr<Clock> clock, std::string_view zone)
    : clock_(std::move(clock)),
      zone_(load_time_zone(zone)),
      looked_at_(clock_->now()),
      last_wall_(looked_at_),
      last_awake_(clock_->awake_time()) {
  if (!zone_) throw std::invalid_argument("unknown time zone: " + std::string(zone));
}

Scheduler::~Scheduler() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Scheduler::start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] { run(); });
}

void Scheduler::add_job(std::string key, Trigger trigger, Callback callable,
                        config::JobRecord record) {
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point floor = std::max(looked_at_, clock_->now() - ADD_LOOKBACK);
    const Clock::time_point first = trigger.next_after(floor);
    entries_.insert_or_assign(
        std::move(key), Entry{std::move(trigger), std::move(callable), std::move(record), first});
  }
  wake_.notify_all();
}

void Scheduler::remove_all_jobs() {
  std::map<std::string, Entry> removed;  // records released outside the lock
  {
    std::unique_lock lock(mutex_);
    removed.swap(entries_);
    if (std::this_thread::get_id() != thread_.get_id()) {
      fired_.wait(lock, [this] { return !firing_; });
    }
  }
  wake_.notify_all();
}

void Scheduler::add_once(Clock::time_point at, std::function<void()> action) {
  {
    std::lock_guard lock(mutex_);
    once_.emplace(at, std::move(action));
  }
  wake_.notify_all();
}

std::optional<Clock::time_point> Scheduler::next_fire_of(const config::JobRecord& record) const {
  std::lock_guard lock(mutex_);
  std::optional<Clock::time_point> earliest;
  for (const auto& [key, entry] : entries_) {
    if (entry.record != record) continue;
    if (!earliest || entry.next_fire < *earliest) earliest = entry.next_fire;
  }
  return earliest;
}

void Scheduler::wake() {
  // Taking the lock first means the thread is either inside its wait or yet to look again: a
  // notification sent while it was between a look and its wait would be lost for a whole nap.
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void Scheduler::set_missed_handler(MissedHandler handler) {
  std::lock_guard lock(mutex_);
  on_missed_ = std::move(handler);
}

void Scheduler::set_sleep_handler(SleepHandler handler) {
  std::lock_guard lock(mutex_);
  on_sleep_ = std::move(handler);
}

std::vector<std::string> Scheduler::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  result.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) result.push_back(key);
  return result;
}

std::uint64_t Scheduler::skipped_fires() const {
  std::lock_guard lock(mutex_);
  return skipped_;
}

std::vector<Scheduler::Firing> Scheduler::take_due(Clock::time_point now,
                                                   std::vector<MissedFires>& missed,
                                                   std::vector<std::function<void()>>& once_due) {
  while (!once_.empty() && once_.begin()->first <= now) {
    once_due.push_back(std::move(once_.begin()->second));
    once_.erase(once_.begin());
  }
  if (now + MISSED_FIRE_GRACE < looked_at_) {
    // The clock went back a long way: the old next times may lie days ahead.
    for (auto& [key, entry] : entries_) entry.next_fire = entry.trigger.next_after(now);
    looked_at_ = now;
  } else {
    looked_at_ = std::max(looked_at_, now);
  }

  std::vector<Firing> due;
  for (auto& [key, entry] : entries_) {
    if (entry.next_fire > now) continue;
    // The latest fire time not yet dealt with that is at most the grace in the past, if any.
    const Clock::time_point oldest_allowed = std::max(entry.next_fire, now - MISSED_FIRE_GRACE);
    const Clock::time_point fire_time = entry.trigger.next_after(oldest_allowed - TICK);
    if (fire_time <= now) {
      due.push_back({entry.callable, entry.record, fire_time});
    } else {
      ++skipped_;
    }
    if (entry.next_fire < oldest_allowed) {
      const std::uint64_t count = fire_times_before(entry.trigger, entry.next_fire, oldest_allowed);
      if (count > 0) missed.push_back({entry.record, entry.next_fire, count});
    }
    entry.next_fire = entry.trigger.next_after(now);
  }
  return due;
}

Clock::time_point Scheduler::earliest_fire() const {
  Clock::time_point earliest = Clock::time_point::max();
  for (const auto& [key, entry] : entries_) earliest = std::min(earliest, entry.next_fire);
  if (!once_.empty()) earliest = std::min(earliest, once_.begin()->first);
  return earliest;
}

std::optional<std::pair<Clock::time_point, Clock::time_point>> Scheduler::take_sleep(
    Clock::time_point now) {
  const Clock::duration awake = clock_->awake_time();
  const Clock::duration asleep = (now - last_wall_) - (awake - last_awake_);
  last_wall_ = now;
  last_awake_ = awake;
  if (asleep <= SLEEP_NOTICE) return std::nullopt;
  return std::pair{now - asleep, now};
}

void Scheduler::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::vector<MissedFires> missed;
    std::vector<std::function<void()>> once_due;
    const Clock::time_point now = clock_->now();
    const auto slept = take_sleep(now);
    std::vector<Firing> due = take_due(now, missed, once_due);
    if (!slept && due.empty() && missed.empty() && once_due.empty()) {
      clock_->wait_until(lock, wake_, earliest_fire());
      continue;
    }
    const MissedHandler on_missed = missed.empty() ? MissedHandler{} : on_missed_;
    const SleepHandler on_sleep = slept ? on_sleep_ : SleepHandler{};
    firing_ = true;
    lock.unlock();
    if (on_sleep) {
      try {
        on_sleep(slept->first, slept->second);
      } catch (...) {
      }
    }
    if (on_missed) {
      for (const MissedFires& report : missed) {
        try {
          on_missed(report);
        } catch (...) {
        }
      }
    }
    missed.clear();
    for (const Firing& firing : due) {
      // A failing callable must not end the scheduler; the job run reports its own failures.
      try {
        firing.callable(firing.record, firing.fire_time);
      } catch (...) {
      }
    }
    due.clear();
    for (const auto& action : once_due) {
      try {
        action();
      } catch (...) {
      }
    }
    once_due.clear();
    lock.lock();
    firing_ = false;
    fired_.notify_all();
  }
}

}  // namespace varnock::jobs
