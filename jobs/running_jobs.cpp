/*
 * Counts runs per record address and keeps a list of their live state, both guarded by one mutex.
 * enter() adds a run and hands out a Mark; the Mark's destructor calls leave(), which takes the
 * same run out again, so a run is counted exactly as long as its Mark lives.
 */
#include "jobs/running_jobs.h"

#include <algorithm>
#include <utility>

namespace varnock::jobs {

// Clearing the source's owner leaves one Mark responsible for leave(); otherwise the moved-from
// Mark would count the run out a second time.
RunningJobs::Mark::Mark(Mark&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      key_(other.key_),
      live_(std::move(other.live_)) {}

RunningJobs::Mark::~Mark() {
  if (owner_ != nullptr) owner_->leave(key_, live_.get());
}

RunningJobs::Mark RunningJobs::enter(const config::JobRecord& job) {
  auto live = std::make_shared<LiveRun>();
  std::lock_guard lock(mutex_);
  ++runs_[job.get()];
  ++total_;
  live_.push_back(live);
  return Mark(this, job.get(), std::move(live));
}

bool RunningJobs::contains(const config::JobRecord& job) const {
  std::lock_guard lock(mutex_);
  return runs_.contains(job.get());
}

std::size_t RunningJobs::size() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::vector<RunRecord> RunningJobs::cut_short(Clock::time_point now) const {
  std::vector<std::shared_ptr<LiveRun>> live;
  {
    std::lock_guard lock(mutex_);
    // The copied pointers keep each LiveRun alive after the lock is released, and the two mutexes
    // are never held together here.
    live = live_;
  }
  std::vector<RunRecord> records;
  for (const auto& run : live) {
    std::lock_guard lock(run->mutex);
    if (!run->started) continue;  // still waiting for a worker: nothing of it went out
    RunRecord record = run->record;
    record.ended = now;
    record.outcome = RunOutcome::cut_short;
    record.messages_total = run->progress.chunks;
    record.messages_sent = run->progress.chunks_sent;
    record.file_sent = run->progress.document_sent;
    record.chart_sent = run->progress.photo_sent;
    // With 2 of 5 messages out the text ends in "2/5 ข้อความ"; a total of 0 gets its own wording
    // instead of "0/0".
    record.failure = record.messages_total == 0
                         ? std::string("ส่งไม่ครบ: ยังไม่ได้ส่งข้อความ")
                         : "ส่งไม่ครบ: " + std::to_string(record.messages_sent) + "/" +
                               std::to_string(record.messages_total) + " ข้อความ";
    record.line = "[" + record.job + "] " + record.failure;
    records.push_back(std::move(record));
  }
  return records;
}

void RunningJobs::leave(const config::Json* key, const LiveRun* live) noexcept {
  std::lock_guard lock(mutex_);
  const auto found = runs_.find(key);
  if (found == runs_.end()) return;
  // contains() only tests for the key, so a count of zero must not stay in the map.
  if (--found->second == 0) runs_.erase(found);
  --total_;
  std::erase_if(live_, [live](const std::shared_ptr<LiveRun>& run) { return run.get() == live; });
}

}  // namespace varnock::jobs
