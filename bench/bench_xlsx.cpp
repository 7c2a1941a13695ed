// A large result into an Excel file as a run makes it: the rows read from the server into the
// result's spool (the time the connection is held), then the workbook written from the spool once
// the connection is closed (its own rows per second), with peak memory and the file's size.
// Needs a server with the table "bench_xlsx_rows" (ten columns); bench/run-xlsx-bench sets one up,
// runs this in a process per size and times the mariadb command-line client on the same rows.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "connectors/global_init.h"
#include "connectors/query_runner.h"
#include "jobs/xlsx/run_attachment.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Args: rows, file limit in MiB (0: none, so the whole workbook is written and timed).
void BM_xlsx_workbook(benchmark::State& state) {
  const char* port = std::getenv("VARNOCK_BENCH_DB_PORT");
  if (port == nullptr) {
    state.SkipWithError("VARNOCK_BENCH_DB_PORT is not set: run bench/run-xlsx-bench");
    return;
  }
  varnock::connectors::global_init();
  const nlohmann::ordered_json db = {{"host", "127.0.0.1"},
                                     {"port", port},
                                     {"user", "varnock"},
                                     {"password", "varnock-test"},
                                     {"database", "varnock_test"}};
  const std::string sql =
      "SELECT * FROM bench_xlsx_rows ORDER BY id LIMIT " + std::to_string(state.range(0));
  varnock::jobs::AttachmentSettings settings;
  settings.folder = std::filesystem::temp_directory_path();
  settings.max_bytes = static_cast<std::uint64_t>(state.range(1)) << 20;
  std::uint64_t total = 0;
  double held = 0;
  double writing = 0;
  std::uint64_t written = 0;
  std::uint64_t bytes = 0;
  bool stopped = false;
  for (auto _ : state) {
    varnock::jobs::RunAttachment attachment(settings, "รายชื่อผู้ป่วย");
    auto start = std::chrono::steady_clock::now();
    total = varnock::connectors::fetch_rows(db, sql, 200, attachment.sink()).total;
    held = seconds_since(start);  // fetch_rows closes its connection before it returns
    start = std::chrono::steady_clock::now();
    attachment.finish();
    writing = seconds_since(start);
    if (!attachment.failure().empty()) state.SkipWithError(attachment.failure().c_str());
    written = attachment.rows();
    bytes = attachment.size();
    stopped = attachment.over_limit();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rows"] = static_cast<double>(total);
  state.counters["connection_s"] = held;
  state.counters["workbook_s"] = writing;
  state.counters["workbook_rows_per_s"] = writing > 0 ? static_cast<double>(written) / writing : 0;
  state.counters["rows_written"] = static_cast<double>(written);
  state.counters["stopped_over_limit"] = stopped ? 1 : 0;
  state.counters["file_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_xlsx_workbook)
    ->Args({200, 0})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
