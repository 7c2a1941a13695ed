#include "jobs/running_jobs.h"

#include <utility>

namespace varnock::jobs {

RunningJobs::Mark::Mark(Mark&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), key_(other.key_) {}

RunningJobs::Mark::~Mark() {
  if (owner_ != nullptr) owner_->leave(key_);
}

RunningJobs::Mark RunningJobs::enter(const config::JobRecord& job) {
  std::lock_guard lock(mutex_);
  ++runs_[job.get()];
  ++total_;
  return Mark(this, job.get());
}

bool RunningJobs::contains(const config::JobRecord& job) const {
  std::lock_guard lock(mutex_);
  return runs_.contains(job.get());
}

std::size_t RunningJobs::size() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void RunningJobs::leave(const config::Json* key) noexcept {
  std::lock_guard lock(mutex_);
  const auto found = runs_.find(key);
  if (found == runs_.end()) return;
  if (--found->second == 0) runs_.erase(found);
  --total_;
}

}  // namespace varnock::jobs
