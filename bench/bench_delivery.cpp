// What one chunk costs to deliver against the Bot API stand-in on loopback: chunks on the one
// connection of a bot session (what every delivery does), next to a fresh connection for every
// chunk (what forbidding connection reuse would cost, before any TLS handshake).
#include <benchmark/benchmark.h>

#include <string>

#include "connectors/global_init.h"
#include "connectors/telegram.h"
#include "tests/support/fake_bot_api.h"

namespace {

const std::string TOKEN = "123456:bench-token";
const std::string CHAT_ID = "-100";

// `chunks` chunks of 3,000 characters each (three lines of 999 and their line breaks).
std::string text_of_chunks(std::int64_t chunks) {
  std::string text;
  for (std::int64_t i = 0; i < chunks; ++i) {
    for (int line = 0; line < 3; ++line)
      text += std::string(999, static_cast<char>('a' + i % 26)) + "\n";
  }
  return text;
}

void per_chunk_counter(benchmark::State& state, std::int64_t chunks) {
  state.counters["chunks_per_s"] = benchmark::Counter(
      static_cast<double>(chunks), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_delivery_one_session(benchmark::State& state) {
  varnock::connectors::global_init();
  varnock::test::FakeBotApi api;
  const std::string text = text_of_chunks(state.range(0));
  for (auto _ : state) varnock::connectors::send_telegram(TOKEN, CHAT_ID, text, api.url());
  per_chunk_counter(state, state.range(0));
}
BENCHMARK(BM_delivery_one_session)->Arg(1)->Arg(10)->UseRealTime();

void BM_delivery_connection_per_chunk(benchmark::State& state) {
  varnock::connectors::global_init();
  varnock::test::FakeBotApi api;
  const std::string chunk = text_of_chunks(1);
  for (auto _ : state) {
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      varnock::connectors::send_telegram(TOKEN, CHAT_ID, chunk, api.url());
    }
  }
  per_chunk_counter(state, state.range(0));
}
BENCHMARK(BM_delivery_connection_per_chunk)->Arg(10)->UseRealTime();

}  // namespace
