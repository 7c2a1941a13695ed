// A background scheduler of its own: one thread that sleeps until the next fire time and then
// calls each due entry's callable with the entry's record.
//
// Entries are keyed by text; adding an entry with the key of an existing one replaces it. Every
// operation may be called from any thread while the scheduler runs.
//
// Missed fire times (the computer slept, the clock jumped, the thread was held up): a fire time at
// most MISSED_FIRE_GRACE in the past fires once, late; one further in the past is skipped, with no
// catching up, and reported to the missed-fire handler: one report per entry and wake-up, naming
// the first time skipped and how many were. Several missed times of one entry merge into at most
// one fire. When the wall clock ran ahead of the computer's awake time by more than SLEEP_NOTICE
// between two looks, the computer slept: the sleep handler hears of it before the missed fires of
// that look. When the wall clock is set back by more than MISSED_FIRE_GRACE, every entry's next
// time is worked out afresh from the new time; a smaller step back repeats no fire.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/document.h"
#include "jobs/scheduler_clock.h"
#include "jobs/scheduler_trigger.h"

namespace varnock::jobs {

inline constexpr std::chrono::minutes MISSED_FIRE_GRACE{5};
// A sleep shorter than the scheduler's longest nap is not worth a line of its own; it also keeps
// a stepped or slewed clock from reading as sleep.
inline constexpr std::chrono::seconds SLEEP_NOTICE = SystemClock::MAX_NAP;

// Fire times of one entry skipped at one wake-up: further in the past than the grace.
struct MissedFires {
  config::JobRecord record;
  Clock::time_point first;
  std::uint64_t count = 0;
};

class Scheduler {
 public:
  // Called with the entry's record and the fire time it fires for (a late fire names the time it
  // was due, not the moment it went).
  using Callback = std::function<void(const config::JobRecord&, Clock::time_point fire_time)>;
  using MissedHandler = std::function<void(const MissedFires&)>;
  // The computer slept from `from` until `to` (wall clock). `to` is the look that noticed it, so
  // a look that came late after waking shifts both ends by that much, never the length.
  using SleepHandler = std::function<void(Clock::time_point from, Clock::time_point to)>;

  // Triggers built for this scheduler use `zone()`; an unknown zone name throws
  // std::invalid_argument.
  explicit Scheduler(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>(),
                     std::string_view zone = SCHEDULE_ZONE);
  // Stops the thread and waits for it; a firing in progress completes first (callables are
  // expected to return at once, as the job run's does).
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Starts the scheduler's thread; entries fire from then on. A second call does nothing.
  void start();

  const TimeZonePtr& zone() const { return zone_; }
  // The clock this scheduler reads: what a resume notice stamps its times with.
  const std::shared_ptr<Clock>& clock() const { return clock_; }

  // Adds the entry `key`, replacing one with that key. It fires at the trigger's times from now
  // on; `callable` is called on the scheduler's thread with `record`, which the entry holds.
  void add_job(std::string key, Trigger trigger, Callback callable, config::JobRecord record);

  // Removes every entry. When it returns (on any thread but the scheduler's own), no entry fires
  // any more, and none is being fired.
  void remove_all_jobs();

  // Calls `action` once on the scheduler's thread at `at` or, when the thread was held up or the
  // computer slept, as soon as it looks again, however late. remove_all_jobs() leaves these be:
  // the action itself decides whether it still applies.
  void add_once(Clock::time_point at, std::function<void()> action);

  // The earliest next fire time of the entries holding `record`, or nothing when none does.
  std::optional<Clock::time_point> next_fire_of(const config::JobRecord& record) const;

  // Makes the thread look at the clock and its entries now (the computer has resumed).
  void wake();

  // Called on the scheduler's thread, like the entries' callables, for every entry whose fire
  // times were skipped; it must return at once. Replaces the handler set before.
  void set_missed_handler(MissedHandler handler);
  // Called on the scheduler's thread, before the missed fires of the same look, when the computer
  // slept; it must return at once. Replaces the handler set before.
  void set_sleep_handler(SleepHandler handler);

  std::vector<std::string> keys() const;
  // Fire times passed over because they were further in the past than MISSED_FIRE_GRACE.
  std::uint64_t skipped_fires() const;

 private:
  struct Entry {
    Trigger trigger;
    Callback callable;
    config::JobRecord record;
    Clock::time_point next_fire;
  };
  struct Firing {
    Callback callable;
    config::JobRecord record;
    Clock::time_point fire_time;
  };
  struct Once {
    Clock::time_point at;
    std::function<void()> action;
  };

  void run();
  std::vector<Firing> take_due(Clock::time_point now, std::vector<MissedFires>& missed,
                               std::vector<std::function<void()>>& once_due);
  Clock::time_point earliest_fire() const;
  // The sleep since the last look, if the clocks show one; remembers this look's readings.
  std::optional<std::pair<Clock::time_point, Clock::time_point>> take_sleep(Clock::time_point now);

  std::shared_ptr<Clock> clock_;
  TimeZonePtr zone_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // entries changed, or stop
  std::condition_variable fired_;  // a firing has completed
  std::map<std::string, Entry> entries_;
  std::multimap<Clock::time_point, std::function<void()>> once_;
  // The time of the thread's last look at the entries: every fire time up to it is dealt with.
  Clock::time_point looked_at_;
  // The wall and awake readings of the last look, for telling sleep from time awake.
  Clock::time_point last_wall_;
  Clock::duration last_awake_{};
  bool firing_ = false;
  bool stopping_ = false;
  std::uint64_t skipped_ = 0;
  MissedHandler on_missed_;
  SleepHandler on_sleep_;
  std::thread thread_;  // last: starts after everything it uses
};

}  // namespace varnock::jobs
