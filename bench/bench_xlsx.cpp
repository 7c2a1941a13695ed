// A large result into an Excel workbook as a run writes it: rows streamed from the server into
// libxlsxwriter's constant-memory writer, with time, rows per second, peak memory and file size.
// Needs a server with the table "bench_xlsx_rows" (ten columns); bench/run-xlsx-bench sets one up,
// runs this in a process of its own and times the mariadb command-line client on the same rows.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "connectors/global_init.h"
#include "connectors/query_runner.h"
#include "jobs/xlsx/result_workbook.h"
#include "jobs/xlsx/workbook_file.h"

namespace {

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
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::uint64_t total = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    varnock::jobs::WorkbookFile file(folder);
    varnock::jobs::ResultWorkbook workbook(file.utf8_path(), "รายชื่อผู้ป่วย", folder.string());
    total = varnock::connectors::fetch_rows(db, sql, 200, &workbook).total;
    workbook.close();
    bytes = file.open_for_reading();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rows"] = static_cast<double>(total);
  state.counters["file_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_xlsx_workbook)->Arg(200)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
