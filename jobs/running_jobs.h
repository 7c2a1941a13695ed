// Which job records have a run under way or waiting for a worker, counted by record identity. A
// double click on "▶️TG" must not send a report twice, and closing the window needs to know
// whether anything is still sending.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "config/document.h"
#include "connectors/telegram.h"
#include "jobs/run_record.h"

namespace varnock::jobs {

// What a run under way has done so far; the worker fills it in, cut_short() reads it.
struct LiveRun {
  mutable std::mutex mutex;
  RunRecord record;      // under `mutex`: name, cause, fire time, start, rows
  bool started = false;  // under `mutex`: the snapshot is taken, so the record has its name
  connectors::DeliveryProgress progress;
};

class RunningJobs {
 public:
  // Counts one run of `job` for as long as the returned mark lives.
  class Mark {
   public:
    Mark(Mark&& other) noexcept;
    Mark& operator=(Mark&&) = delete;
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    ~Mark();

    LiveRun& live() const { return *live_; }

   private:
    friend class RunningJobs;
    Mark(RunningJobs* owner, const config::Json* key, std::shared_ptr<LiveRun> live)
        : owner_(owner), key_(key), live_(std::move(live)) {}
    RunningJobs* owner_;
    const config::Json* key_;
    std::shared_ptr<LiveRun> live_;
  };

  RunningJobs() = default;
  RunningJobs(const RunningJobs&) = delete;
  RunningJobs& operator=(const RunningJobs&) = delete;

  // The record stays alive while it is counted (the run holds it), so its address names it.
  Mark enter(const config::JobRecord& job);
  bool contains(const config::JobRecord& job) const;
  // Runs under way or waiting, all records together.
  std::size_t size() const;

  // For closing the program while runs are under way: a record of each run that has started
  // (taken its snapshot) and not ended, as it stands now, with the outcome "cut short" and the
  // failure "ส่งไม่ครบ: {sent}/{total} ข้อความ" and its final line "[{name}] ส่งไม่ครบ: …".
  std::vector<RunRecord> cut_short(Clock::time_point now) const;

 private:
  void leave(const config::Json* key, const LiveRun* live) noexcept;

  mutable std::mutex mutex_;
  std::map<const config::Json*, std::size_t> runs_;
  std::vector<std::shared_ptr<LiveRun>> live_;
  std::size_t total_ = 0;
};

}  // namespace varnock::jobs
