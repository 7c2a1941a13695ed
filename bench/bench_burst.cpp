// A burst: 200 enabled jobs due in the same minute, fired by the real scheduler, each run taking
// its snapshot from a real Tk interpreter's thread, querying the throwaway MariaDB server and
// delivering two chunks to the Bot API stand-in, which answers 429 with retry_after to one of the
// ten chats past 10 messages in 5 s (Telegram's flood control, scaled down). It reports the time
// from the minute to the last delivery, the peaks of threads, resident memory and MySQL
// connections, the slowest Tk command answered on the UI thread while the burst ran, and whether
// every row line arrived exactly once. bench/run-burst-bench starts the server and the display.
#include <benchmark/benchmark.h>
#include <tcl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/document.h"
#include "connectors/global_init.h"
#include "connectors/query_runner.h"
#include "jobs/job_run.h"
#include "jobs/job_run_snapshot.h"
#include "jobs/schedule_binding.h"
#include "jobs/scheduler.h"
#include "tests/support/fake_bot_api.h"
#include "ui/tk/interp.h"

namespace {

using namespace std::chrono;
using varnock::config::Json;
namespace jobs = varnock::jobs;

constexpr int JOBS = 200;
constexpr int ROWS = 200;  // per job: a header and 200 row lines, two chunks
constexpr int CHATS = 10;
const std::string THROTTLED_CHAT = "-1009";

// The wall clock moved so that the next whole minute comes two seconds after the start.
class OffsetClock final : public jobs::Clock {
 public:
  explicit OffsetClock(duration offset) : offset_(offset) {}
  time_point now() const override { return system_clock::now() + offset_; }
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  time_point deadline) override {
    const auto real_now = system_clock::now();
    const auto latest = real_now + seconds(1);
    cv.wait_until(lock,
                  deadline == time_point::max() ? latest : std::min(latest, deadline - offset_));
  }

 private:
  duration offset_;
};

// The main window as the runs see it, over the interpreter's dispatcher.
class BurstHost final : public jobs::RunHost {
 public:
  BurstHost(varnock::ui::tk::Dispatcher dispatcher, const varnock::config::Document& doc)
      : dispatcher_(std::move(dispatcher)), doc_(doc) {}

  std::optional<jobs::RunSnapshot> snapshot(const varnock::config::JobRecord& job) override {
    try {
      return dispatcher_.call(
          [this, job] { return jobs::take_run_snapshot(doc_, job, nullptr, {}); });
    } catch (const varnock::ui::tk::DispatchError&) {
      return std::nullopt;
    }
  }
  void show_preview(varnock::Rows rows) noexcept override {
    try {
      dispatcher_.post([rows = std::move(rows)] {});  // handed over and dropped, as a pane would
    } catch (...) {
    }
  }
  void logmsg(std::string line) noexcept override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    last_line_ = steady_clock::now();
  }

  std::size_t line_count() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  steady_clock::time_point last_line() const {
    std::lock_guard lock(mutex_);
    return last_line_;
  }

 private:
  varnock::ui::tk::Dispatcher dispatcher_;
  const varnock::config::Document& doc_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  steady_clock::time_point last_line_{};
};

long status_value(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key + ":")) return std::atol(line.c_str() + key.size() + 1);
  }
  return 0;
}

Json db_settings() {
  return {{"host", "127.0.0.1"},
          {"port", std::getenv("VARNOCK_BENCH_DB_PORT")},
          {"user", "varnock"},
          {"password", "varnock-test"},
          {"database", "varnock_test"}};
}

std::string two_digits(long n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Bangkok (UTC+7) hour and minute of a UTC time point.
std::string bangkok_hm(system_clock::time_point t) {
  const auto minutes_of_day = (floor<minutes>(t).time_since_epoch().count() + 7 * 60) % (24 * 60);
  return two_digits(minutes_of_day / 60) + ":" + two_digits(minutes_of_day % 60);
}

std::string expected_line(int job, int row) {
  return "J" + std::to_string(job) + "-" + std::to_string(row) + " หอผู้ป่วยใน " + std::to_string(row);
}

void BM_burst_of_200_jobs(benchmark::State& state) {
  if (!std::getenv("VARNOCK_BENCH_DB_PORT") || !std::getenv("DISPLAY")) {
    state.SkipWithError("VARNOCK_BENCH_DB_PORT or DISPLAY is not set: run bench/run-burst-bench");
    return;
  }
  varnock::connectors::global_init();
  varnock::connectors::fetch_rows(
      db_settings(),
      "CREATE TABLE IF NOT EXISTS burst_rows (id INT PRIMARY KEY, ward VARCHAR(40));"
      "INSERT IGNORE INTO burst_rows SELECT seq, CONCAT('หอผู้ป่วยใน ', seq) FROM seq_1_to_" +
          std::to_string(ROWS));

  for (auto _ : state) {
    varnock::ui::tk::Interp interp("varnock-burst");
    varnock::test::FakeBotApi api;
    api.throttle(THROTTLED_CHAT, 10, seconds(5));

    const auto start = system_clock::now();
    const auto minute = floor<minutes>(start) + minutes(2);  // on the moved clock
    const auto offset = minute - seconds(2) - start;
    const auto minute_real = steady_clock::now() + seconds(2);

    Json job_list = Json::array();
    for (int i = 0; i < JOBS; ++i) {
      job_list.push_back({{"name", "J" + std::to_string(i)},
                          {"times", {bangkok_hm(minute)}},
                          {"bot_token", "123456:burst-token"},
                          {"chat_id", "-100" + std::to_string(i % CHATS)},
                          {"message", "J{job} รายงาน\nJ{job}-{n} {ward}"},
                          {"sql", "SELECT " + std::to_string(i) +
                                      " AS job, id AS n, ward FROM burst_rows ORDER BY id"}});
    }
    varnock::config::Document doc{Json{{"db", db_settings()},
                                       {"telegram", Json::object()},
                                       {"jobs", job_list},
                                       {"telegram_list", Json::array()},
                                       {"telegram_api_url", api.url()}}};
    auto host = std::make_shared<BurstHost>(interp.dispatcher(), doc);

    std::atomic<bool> done = false;
    std::atomic<long> peak_threads = 0;
    // The server's own count of the most connections open at once, from here on.
    varnock::connectors::fetch_rows(db_settings(), "FLUSH STATUS");
    std::thread sampler([&] {
      while (!done) {
        peak_threads = std::max(peak_threads.load(), status_value("Threads"));
        std::this_thread::sleep_for(milliseconds(2));
      }
    });
    std::atomic<long long> slowest_tk_us = 0;
    std::thread prober([&] {
      while (!done) {
        const auto asked = steady_clock::now();
        try {
          interp.dispatcher().call([&] { return interp.eval("winfo exists ."); });
        } catch (...) {
        }
        const long long waited = duration_cast<microseconds>(steady_clock::now() - asked).count();
        slowest_tk_us = std::max(slowest_tk_us.load(), waited);
        std::this_thread::sleep_for(milliseconds(20));
      }
    });

    {
      jobs::Scheduler scheduler(std::make_shared<OffsetClock>(offset));
      scheduler.start();
      jobs::_schedule_all_enabled_jobs(
          scheduler, doc, [](const std::string&) {},
          [host](const varnock::config::JobRecord& job, jobs::Clock::time_point fire_time) {
            jobs::_run_job(host, job, {jobs::RunCause::scheduled, fire_time, 0});
          });
      const auto give_up = steady_clock::now() + minutes(10);
      while (host->line_count() < JOBS && steady_clock::now() < give_up) {
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
      }
      scheduler.remove_all_jobs();
    }
    done = true;
    while (interp.dispatcher().is_open() && (sampler.joinable() || prober.joinable())) {
      interp.update();
      if (sampler.joinable()) sampler.join();
      interp.update();
      if (prober.joinable()) prober.join();
    }

    // Every row line of every job exactly once among the delivered messages.
    std::map<std::string, int> seen;
    std::size_t delivered = 0;
    steady_clock::time_point last_other_chat = minute_real;
    for (const auto& request : api.requests()) {
      if (!request.delivered) continue;
      ++delivered;
      if (request.chat_id != THROTTLED_CHAT) {
        last_other_chat = std::max(last_other_chat, request.received_at);
      }
      std::istringstream text(request.text);
      for (std::string line; std::getline(text, line);) ++seen[line];
    }
    long missing = 0;
    long duplicated = 0;
    for (int i = 0; i < JOBS; ++i) {
      for (int row = 1; row <= ROWS; ++row) {
        const auto it = seen.find(expected_line(i, row));
        if (it == seen.end())
          ++missing;
        else if (it->second > 1)
          duplicated += it->second - 1;
      }
    }
    long sent = 0;
    for (const auto& line : host->lines()) sent += line.find("] ส่งแล้ว") != std::string::npos;

    state.counters["minute_to_last_s"] = duration<double>(host->last_line() - minute_real).count();
    state.counters["minute_to_last_other_chat_s"] =
        duration<double>(last_other_chat - minute_real).count();
    state.counters["runs_sent"] = static_cast<double>(sent);
    state.counters["runs_ended"] = static_cast<double>(host->line_count());
    state.counters["chunks_delivered"] = static_cast<double>(delivered);
    state.counters["lines_missing"] = static_cast<double>(missing);
    state.counters["lines_twice"] = static_cast<double>(duplicated);
    state.counters["peak_threads"] = static_cast<double>(peak_threads.load());
    state.counters["peak_rss_MiB"] = static_cast<double>(status_value("VmHWM")) / 1024.0;
    const auto used = varnock::connectors::fetch_rows(
        db_settings(),
        "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
        "WHERE VARIABLE_NAME = 'MAX_USED_CONNECTIONS'");
    state.counters["peak_mysql_conns"] =
        std::stod(std::get<std::string>(used.rows.at(0).at(0).second));
    state.counters["slowest_tk_ms"] = static_cast<double>(slowest_tk_us.load()) / 1000.0;
    for (const auto& line : host->lines()) {
      if (line.find("] ส่งแล้ว") == std::string::npos) {
        state.SetLabel("first failure: " + line);
        break;
      }
    }
  }
}
BENCHMARK(BM_burst_of_200_jobs)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
