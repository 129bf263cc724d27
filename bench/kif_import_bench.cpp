// Importing a KIF record whose variations each branch from the one before: reading with the KIF
// reader, then building the `Kifu`. The "per_variation" counter should stay flat from 10,000 to
// 200,000 variations (200,000 is the size the import must handle in well under 10 s).
#include <benchmark/benchmark.h>

#include <string>

#include "kifu_convert/kif_reader.hpp"
#include "src/record/converter/jkf_import.hpp"
#include "src/record/converter/testing/nested_variations.hpp"

namespace {

void BM_ImportNestedVariations(benchmark::State& state) {
  const std::string text =
      tavum::shogi::converter::testing::nested_variations_kif(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto record = kifu_convert::read_kif_text(text);
    if (!record) {
      state.SkipWithError("the KIF reader refused the record");
      break;
    }
    auto kifu = tavum::shogi::converter::jkf::jkf_to_kifu(std::move(*record));
    if (!kifu) {
      state.SkipWithError("the conversion refused the record");
      break;
    }
    benchmark::DoNotOptimize(kifu->nodes().size());
  }
  state.counters["per_variation"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportNestedVariations)->Arg(10'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
