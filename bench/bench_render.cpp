// Rendering 200 rows of 10 columns with a realistic template: numbers with grouping and
// precision, dates with a pattern, Thai text with width and alignment. bench/render_python.py
// times the same rendering with python3's str.format for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "jobs/render_message.h"

namespace varnock::jobs {
namespace {

constexpr const char* TEMPLATE =
    "📊 รายงานผู้ป่วยใน ประจำวัน\n"
    "{id:>4}. {hn} {name:<22}|{ward:^14}| รับ {admit:%d/%m/%Y %H:%M} เกิด {birth:%d %b %Y} "
    "ค่าใช้จ่าย {amount:>14,.2f} บาท น้ำหนัก {weight:.1f} กก. ครั้งที่ {visits:,} {note}";

// Makes 200 fixed rows with one value for each placeholder in the template. Names cycle by five
// and wards by four, so a pairing comes back every 20 rows.
Rows make_rows() {
  static const char* const names[] = {"สมชาย ใจดี", "สมหญิง รักเรียน", "ประเสริฐ มั่นคง", "วิไลวรรณ ศรีสุข",
                                      "ณัฐพล แก้วกาญจนา"};
  static const char* const wards[] = {"อายุรกรรมชาย", "ศัลยกรรมหญิง", "กุมารเวช", "ICU"};
  Rows rows;
  for (int i = 0; i < 200; ++i) {
    // Days stay within 1 to 28, which every month has. Row i = 30 is admitted on 2024-07-03 at
    // 06:30, born on 1970-07-07 and owes 238570.40; the cents run from 10 to 99, so there are
    // always two digits. Every third note is null, which puts nulls through the rendering as well.
    const auto u = static_cast<unsigned>(i);
    rows.push_back(Row{
        {"id", std::int64_t{i + 1}},
        {"hn", std::string("HN") + std::to_string(650000 + i * 37)},
        {"name", std::string(names[i % 5])},
        {"ward", std::string(wards[i % 4])},
        {"admit", DateTime{Date{2024, 1 + u % 12, 1 + u % 28}, u % 24, (u * 7) % 60, 0, 0}},
        {"birth", Date{1940 + i % 80, 1 + (u * 5) % 12, 1 + (u * 3) % 28}},
        {"amount", Decimal{std::to_string(1000 + i * 7919) + "." + std::to_string(10 + i % 90)}},
        {"weight", 45.0 + i * 0.37},
        {"visits", std::int64_t{1000 + i * 131}},
        {"note", i % 3 == 0 ? Value(Null{}) : Value(std::string("นัดติดตามอาการ"))},
    });
  }
  return rows;
}

void BM_RenderMessage200Rows(benchmark::State& state) {
  const Rows rows = make_rows();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = _render_message(TEMPLATE, rows);
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["message_bytes"] = static_cast<double>(bytes);
  // kIsRate only divides by the elapsed time, so the iterations are multiplied in here. The 200
  // repeats the loop bound in make_rows and must change with it.
  state.counters["rows_per_s"] = benchmark::Counter(200.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderMessage200Rows)->Unit(benchmark::kMicrosecond);

// The fallback path: every row fails and is dumped.
void BM_RenderRowDumps200Rows(benchmark::State& state) {
  const Rows rows = make_rows();
  for (auto _ : state) {
    // No column made by make_rows is called `missing`, so the lookup fails on each of the 200
    // rows.
    auto text = _render_message("H\n{missing}", rows);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_RenderRowDumps200Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnock::jobs
