// Load and save of config.json holding 1,000 job records and 1,000 user entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "config/config_file.h"
#include "config/json_text.h"
#include "config/sealing.h"

namespace {

namespace fs = std::filesystem;
using varnock::config::Document;
using varnock::config::Json;

// Builds the document in memory with fixed contents, so that the save, load and sealing cases all
// work on the same data. Each benchmark calls it before its timed loop.
Document large_document() {
  Json root = Json::object();
  root["db"] = {{"host", "10.0.0.5"},
                {"port", 3306},
                {"user", "reporter"},
                {"password", "s3cret-ผ่าน"},
                {"database", "hos"}};
  root["telegram"] = {{"unit", "ห้องยา"}, {"bot_token", "123:ABC"}, {"chat_id", "-100"}};
  root["telegram_list"] = Json::array();
  for (int i = 0; i < 50; ++i)
    root["telegram_list"].push_back({{"unit", "unit " + std::to_string(i)},
                                     {"bot_token", "55" + std::to_string(i) + ":tok"},
                                     {"chat_id", std::to_string(-1000 - i)}});
  root["jobs"] = Json::array();
  // i % 50 points each job at one of the 50 units listed above, 20 jobs to a unit. Every seventh
  // job, starting with job 0, is disabled: 143 of the 1,000.
  for (int i = 0; i < 1000; ++i)
    root["jobs"].push_back(
        {{"name", "รายงานผู้ป่วย " + std::to_string(i)},
         {"days", {"จันทร์", "อังคาร", "พุธ", "พฤหัสบดี", "ศุกร์"}},
         {"times", {"08:30", "12:30", "16:00"}},
         {"bot_token", "999:job-token-" + std::to_string(i)},
         {"chat_id", "-100" + std::to_string(i)},
         {"unit", "unit " + std::to_string(i % 50)},
         {"enabled", i % 7 != 0},
         {"message", "📊 สรุปยอดผู้ป่วย\\n{ward}: {count} ราย ({pct:>5.1f}%)"},
         {"sql",
          "SELECT ward, COUNT(*) AS count, 100.0 * COUNT(*) / SUM(COUNT(*)) OVER () AS pct "
          "FROM visits WHERE vstdate = CURDATE() GROUP BY ward ORDER BY count DESC"}});
  root["users"] = Json::array();
  for (int i = 0; i < 1000; ++i)
    root["users"].push_back(
        {{"username", "user" + std::to_string(i)}, {"password", "รหัส-" + std::to_string(i)}});
  return Document(std::move(root));
}

// Owns a temporary folder for the length of one benchmark and points APPDATA at it, so config
// paths derived from that variable land there too. It must be created before the first save or
// load.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "varnock-bench-XXXXXX").string();
    // mkdtemp replaces the six X's inside the buffer it is given, so the pattern has to be a
    // writable string, and it is copied to `path_` only once the folder exists.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    // The variable belongs to the whole process. The final 1 overwrites an earlier value, so each
    // benchmark's folder takes over from that of the benchmark before it.
    setenv("APPDATA", path_.c_str(), 1);
  }
  ~ScratchFolder() {
    // The error_code overload reports a failed removal through its argument instead of throwing a
    // filesystem_error, which would end the program if it left a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path config_path() const { return path_ / "Varnock" / "config.json"; }

 private:
  fs::path path_;
};

void BM_SaveConfig(benchmark::State& state) {
  ScratchFolder scratch;
  Document doc = large_document();
  for (auto _ : state) {
    auto result = varnock::config::_safe_write_json(scratch.config_path(), doc);
    if (!result.ok) state.SkipWithError(result.message.c_str());
  }
  // Every iteration writes the same document, so the size of the last file stands for each save.
  // The size is read here, while `scratch` still holds the file.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fs::file_size(scratch.config_path())));
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond);

void BM_LoadConfig(benchmark::State& state) {
  ScratchFolder scratch;
  Document doc = large_document();
  // The file is written once, outside the timed loop, and every iteration then reads that same
  // file.
  varnock::config::_safe_write_json(scratch.config_path(), doc);
  for (auto _ : state) {
    Document loaded = varnock::config::load_config_from(scratch.config_path());
    benchmark::DoNotOptimize(loaded.jobs().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fs::file_size(scratch.config_path())));
}
BENCHMARK(BM_LoadConfig)->Unit(benchmark::kMillisecond);

// The in-memory part of a save (normalised document to file text), without the disk.
void BM_SealAndFormat(benchmark::State& state) {
  Document doc = large_document();
  for (auto _ : state) {
    // The copy made by to_json is timed along with the sealing and the formatting.
    std::string text =
        varnock::config::dump_config_text(varnock::config::_encrypt_cfg_for_disk(doc.to_json()));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_SealAndFormat)->Unit(benchmark::kMillisecond);

// Loading a file whose one object holds state.range(0) members (a hand-edited "x" at the top
// level): the time must grow in step with the members, not with their square.
void BM_LoadManyMembers(benchmark::State& state) {
  ScratchFolder scratch;
  Document doc = large_document();
  Json many = Json::object();
  // Appended without the map's own search, which would make this set-up quadratic too.
  auto& members = many.get_ref<Json::object_t&>();
  members.reserve(static_cast<std::size_t>(state.range(0)));
  // Going straight to the underlying container also skips the check for a key already present, so
  // the keys must differ by themselves; the running number sees to that.
  for (int64_t i = 0; i < state.range(0); ++i)
    members.Container::emplace_back("member " + std::to_string(i), i);
  doc.root()["x"] = std::move(many);
  varnock::config::_safe_write_json(scratch.config_path(), doc);
  for (auto _ : state) {
    Document loaded = varnock::config::load_config_from(scratch.config_path());
    benchmark::DoNotOptimize(loaded.jobs().data());
  }
  // Gives the member count to the curve fitting that Complexity() asks for below.
  state.SetComplexityN(state.range(0));
}
// Each size is four times the one before. Linear loading takes about four times as long per step
// and quadratic loading about sixteen, so the two are easy to tell apart. The 1,000 jobs and users
// add the same fixed cost to each size.
BENCHMARK(BM_LoadManyMembers)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
