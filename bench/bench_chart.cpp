// Drawing the chart: 60 bars with Thai labels (two series) and a 2,000-point line, time and peak
// memory, beside the time the message's rendering takes for the same rows. Peak memory is the
// process's: run one case per process for a peak of its own, e.g.
//   varnock_bench --benchmark_filter=BM_ChartBars60
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "chart/chart.h"
#include "jobs/render_message.h"

namespace varnock::chart {
namespace {

constexpr const char* TEMPLATE = "📊 ผู้ป่วยนอกรายคลินิก\n{clinic}: {visits:,} ราย นัด {booked:,} ราย";
const char* const CLINICS[] = {"อายุรกรรม", "ศัลยกรรมกระดูก", "กุมารเวชกรรม", "สูติ-นรีเวช",
                               "ทันตกรรม",  "จักษุ",          "หู คอ จมูก",    "ผู้ป่วยฟื้นฟู"};

// The same rows in the two shapes the benchmarks need: `data` goes to draw_chart, `rows` to
// _render_message. Filling both from one loop is what makes the drawing and rendering times
// comparable.
struct Sample {
  ChartData data;
  Rows rows;
};

// Builds `count` rows from arithmetic alone, so repeated runs draw the same picture. For i = 40
// the label ends in 41, visits is 500 + 400 * sin(1) + 6, cut to 842, and booked is 842 / 4 + 7 =
// 217.
Sample make_sample(std::size_t count) {
  Sample sample;
  // Both series must exist before the loop, which reaches them by index 0 and 1.
  sample.data.series = {{"ผู้ป่วยนอก", {}}, {"นัดล่วงหน้า", {}}};
  for (std::size_t i = 0; i < count; ++i) {
    // The eight names repeat, so the running number keeps the labels distinct: rows 0 and 8 share
    // a name but end in 1 and 9.
    const std::string clinic = std::string(CLINICS[i % 8]) + " " + std::to_string(i + 1);
    const auto visits = static_cast<std::int64_t>(500 + 400 * std::sin(i / 40.0) + i % 17);
    const auto booked = static_cast<std::int64_t>(visits / 4 + i % 11);
    sample.data.labels.push_back(clinic);
    sample.data.series[0].values.emplace_back(static_cast<double>(visits));
    sample.data.series[1].values.emplace_back(static_cast<double>(booked));
    // The row keeps whole numbers where the chart takes doubles, and the template groups them with
    // `:,`.
    sample.rows.push_back({{"clinic", clinic}, {"visits", visits}, {"booked", booked}});
  }
  sample.data.total_rows = count;
  return sample;
}

double peak_mebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, hence one division by 1024 for MiB.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void draw_case(benchmark::State& state, ChartKind kind, std::size_t rows) {
  const Sample sample = make_sample(rows);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ChartPicture picture =
        draw_chart(kind, sample.data, {"ผู้ป่วยนอกรายคลินิก", "18 ธ.ค. 2569 08:00 น."},
                   VARNOCK_BINARY_DIR "/fonts");
    // An empty picture means the drawing failed. Returning here leaves the counters unset, so a
    // failed case reports no size or peak.
    if (picture.png.empty()) {
      state.SkipWithError(picture.failure.c_str());
      return;
    }
    bytes = picture.png.size();
    benchmark::DoNotOptimize(picture.png.data());
  }
  state.counters["png_KiB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["peak_rss_MiB"] = peak_mebibytes();
}

void BM_ChartBars60(benchmark::State& state) {
  // The 60 in the benchmark's name is fixed text while the row count follows MAX_BARS, so a change
  // to that constant needs a new name here and in the message case.
  draw_case(state, ChartKind::bar, MAX_BARS);
}
BENCHMARK(BM_ChartBars60)->Unit(benchmark::kMillisecond);

void BM_ChartLine2000(benchmark::State& state) {
  draw_case(state, ChartKind::line, 2000);
}
BENCHMARK(BM_ChartLine2000)->Unit(benchmark::kMillisecond);

// The message for the same rows, for scale.
void render_case(benchmark::State& state, std::size_t rows) {
  const Sample sample = make_sample(rows);
  for (auto _ : state) {
    auto text = jobs::_render_message(TEMPLATE, sample.rows);
    benchmark::DoNotOptimize(text);
  }
}

void BM_ChartRowsMessage60(benchmark::State& state) {
  render_case(state, MAX_BARS);
}
BENCHMARK(BM_ChartRowsMessage60)->Unit(benchmark::kMillisecond);

void BM_ChartRowsMessage2000(benchmark::State& state) {
  render_case(state, 2000);
}
BENCHMARK(BM_ChartRowsMessage2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnock::chart
