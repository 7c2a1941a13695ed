// How late the scheduler calls a due entry: the time from second 0 of a fire time to the call,
// measured over a few hundred fires on a clock that runs 6000 times faster than real time (a
// minute passes every 10 ms), so the wake-ups are real waits on a condition variable. Also
// checks that every entry fired exactly once per minute: none lost, none doubled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/scheduler.h"

namespace varnock::jobs {
namespace {

using std::chrono::steady_clock;

class FastClock final : public Clock {
 public:
  FastClock(time_point start, int speed)
      : real_start_(steady_clock::now()), start_(start), speed_(speed) {}

  time_point now() const override {
    return start_ +
           std::chrono::duration_cast<duration>((steady_clock::now() - real_start_) * speed_);
  }
  // The real instant at which this clock shows `t`.
  steady_clock::time_point real_time_of(time_point t) const {
    return real_start_ + std::chrono::duration_cast<steady_clock::duration>((t - start_) / speed_);
  }
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  time_point deadline) override {
    if (deadline == time_point::max()) {
      cv.wait(lock);
    } else {
      cv.wait_until(lock, real_time_of(deadline));
    }
  }

 private:
  steady_clock::time_point real_start_;
  time_point start_;
  int speed_;
};

void BM_SchedulerFiringLateness(benchmark::State& state) {
  constexpr int SPEED = 6000;
  constexpr int ENTRIES = 3;
  constexpr int MINUTES = 200;
  for (auto _ : state) {
    const auto start = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now()) +
                       std::chrono::seconds(30);
    auto clock = std::make_shared<FastClock>(start, SPEED);
    std::mutex mutex;
    std::vector<double> lateness_ms;
    std::map<Clock::time_point, int> fires_per_minute;
    Clock::time_point first;
    Clock::time_point last;
    {
      Scheduler scheduler{clock};
      scheduler.start();
      for (int i = 0; i < ENTRIES; ++i) {
        scheduler.add_job(
            "entry-" + std::to_string(i), Trigger::every_minute(scheduler.zone()),
            [&](const config::JobRecord&, Clock::time_point) {
              const auto real_now = steady_clock::now();
              const auto fire_time = std::chrono::floor<std::chrono::minutes>(clock->now());
              const std::chrono::duration<double, std::milli> late =
                  real_now - clock->real_time_of(fire_time);
              std::lock_guard lock(mutex);
              lateness_ms.push_back(late.count());
              ++fires_per_minute[fire_time];
            },
            config::make_record({{"name", i}}));
      }
      // Counted: whole minutes well after every entry was added, and well before removal.
      first = std::chrono::floor<std::chrono::minutes>(clock->now()) + std::chrono::minutes(2);
      last = first + std::chrono::minutes(MINUTES - 1);
      std::this_thread::sleep_until(clock->real_time_of(last + std::chrono::seconds(30)));
      scheduler.remove_all_jobs();
    }
    std::sort(lateness_ms.begin(), lateness_ms.end());
    int lost = 0;
    int doubled = 0;
    for (auto fire_time = first; fire_time <= last; fire_time += std::chrono::minutes(1)) {
      const int count = fires_per_minute.count(fire_time) ? fires_per_minute[fire_time] : 0;
      lost += std::max(0, ENTRIES - count);
      doubled += std::max(0, count - ENTRIES);
    }
    const auto percentile = [&](double p) {
      if (lateness_ms.empty()) return 0.0;
      return lateness_ms[static_cast<std::size_t>(p * static_cast<double>(lateness_ms.size() - 1))];
    };
    state.counters["fires"] = static_cast<double>(lateness_ms.size());
    state.counters["counted_minutes"] = MINUTES;
    state.counters["lost"] = lost;
    state.counters["doubled"] = doubled;
    state.counters["late_median_ms"] = percentile(0.5);
    state.counters["late_p99_ms"] = percentile(0.99);
    state.counters["late_max_ms"] = lateness_ms.empty() ? 0.0 : lateness_ms.back();
  }
}
BENCHMARK(BM_SchedulerFiringLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnock::jobs
