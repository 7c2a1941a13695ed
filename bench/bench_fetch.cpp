// fetch_rows on a large table next to the mariadb command-line client reading the same rows
// (--batch --quick into /dev/null): time and peak memory. Needs a server with the table
// "bench_rows"; bench/run-fetch-bench sets one up and runs each case in a process of its own,
// so that each peak is its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "connectors/global_init.h"
#include "connectors/query_runner.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawnp so that the client
// runs with this process's environment.
extern char** environ;

namespace {

// Null when the variable is unset. Both benchmarks test for that first, because the port is later
// turned into a string, which a null pointer does not allow.
const char* bench_port() {
  return std::getenv("VARNOCK_BENCH_DB_PORT");
}

// The order by id makes both readers fetch the same rows in the same sequence. LIMIT is only an
// upper bound: a smaller table gives fewer rows.
std::string select_rows(std::int64_t rows) {
  return "SELECT * FROM bench_rows ORDER BY id LIMIT " + std::to_string(rows);
}

double mebibytes(long kilobytes) {
  return static_cast<double>(kilobytes) / 1024.0;
}

void BM_fetch_rows(benchmark::State& state) {
  if (!bench_port()) {
    state.SkipWithError("VARNOCK_BENCH_DB_PORT is not set: run bench/run-fetch-bench");
    return;
  }
  varnock::connectors::global_init();
  nlohmann::ordered_json db = {{"host", "127.0.0.1"},
                               {"port", bench_port()},
                               {"user", "varnock"},
                               {"password", "varnock-test"},
                               {"database", "varnock_test"}};
  const std::string sql = select_rows(state.range(0));
  std::uint64_t total = 0;
  for (auto _ : state) {
    const auto result = varnock::connectors::fetch_rows(db, sql);
    total = result.total;
    benchmark::DoNotOptimize(result.rows.data());
  }
  // This is the highest memory use since the process began, not that of the last iteration, so a
  // larger case run earlier in the same process would show up here.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rows"] = static_cast<double>(total);
  state.counters["peak_rss_MiB"] = mebibytes(usage.ru_maxrss);
  // This kind of counter is multiplied by the iterations and divided by the elapsed time: 200 rows
  // at 2 ms per iteration give 100,000 rows per second.
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsIterationInvariantRate);
}

// Starts one client process per iteration and times it from just before the spawn until it has
// been reaped, so process start and connection set-up are part of the result.
void BM_mariadb_cli(benchmark::State& state) {
  if (!bench_port()) {
    state.SkipWithError("VARNOCK_BENCH_DB_PORT is not set: run bench/run-fetch-bench");
    return;
  }
  const std::string port = std::string("--port=") + bench_port();
  const std::string sql = select_rows(state.range(0));
  // The client accepts --no-defaults only as its first argument. It keeps option files on the
  // machine from changing the run.
  std::vector<std::string> args = {
      "mariadb",         "--no-defaults",           "--batch",
      "--quick",         "--host=127.0.0.1",        port,
      "--user=varnock",  "--password=varnock-test", "--database=varnock_test",
      "--execute=" + sql};
  // These pointers lead into the strings of `args`, which must therefore stay unchanged until the
  // last spawn. The null entry marks the end of the list.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  long peak_kilobytes = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawnp returns the error number itself rather than setting errno, so anything but 0 is
    // a failure. The file actions are destroyed before the test, which covers both outcomes.
    const int spawned = posix_spawnp(&pid, "mariadb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("cannot start the mariadb client");
      return;
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills in the usage of that child alone, keeping the benchmark's
    // own memory out of the peak.
    wait4(pid, &status, 0, &usage);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The exit status means something only after a normal exit, so WIFEXITED is tested first; a
    // client killed by a signal counts as failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the mariadb client failed");
      return;
    }
    peak_kilobytes = std::max(peak_kilobytes, usage.ru_maxrss);
  }
  // This is the number of rows asked for, as the client's output is discarded uncounted; the
  // fetch_rows case reports the total from its result.
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_MiB"] = mebibytes(peak_kilobytes);
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_fetch_rows)->Arg(200)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
// UseManualTime makes the library use the values passed to SetIterationTime. The client's work
// happens in another process, so this process's CPU time would miss it.
BENCHMARK(BM_mariadb_cli)->Arg(200)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
