// Reading and normalising a real JKF record (an engine game with comments), in MB/s of JSON text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kifu_convert/jkf.hpp"
#include "kifu_convert/normalizer.hpp"

namespace {

// Read once, on the first call, and kept for the program's life, so the returned reference stays
// valid and no disk access is timed.
const std::string& record_text() {
  static const std::string text = [] {
    std::ifstream in(std::string(TAVUM_FIXTURES_DIR) + "/records/jkf_engine_game.jkf", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }();
  return text;
}

// `bytes` is the size of one pass; the library multiplies it by the iterations and divides by the
// time. A text of 2,000,000 bytes read in 10 ms shows as 200.
void report(benchmark::State& state, std::size_t bytes) {
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadJkf(benchmark::State& state) {
  const std::string& text = record_text();
  for (auto _ : state)
    benchmark::DoNotOptimize(kifu_convert::JsonKifuFormat::from_json(text));
  report(state, text.size());
}

void BM_ReadAndNormaliseJkf(benchmark::State& state) {
  const std::string& text = record_text();
  for (auto _ : state) {
    auto record = kifu_convert::JsonKifuFormat::from_json(text);
    // Parsing is timed here too, so the normaliser's share is the difference from `BM_ReadJkf`.
    // The dereference needs a record that parses.
    benchmark::DoNotOptimize(kifu_convert::normalize_jkf(*record));
  }
  report(state, text.size());
}

BENCHMARK(BM_ReadJkf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndNormaliseJkf)->Unit(benchmark::kMicrosecond);

}  // namespace
