// Opening a record file of 10,000 moves, from its bytes to the snapshot the interface receives:
// decoding, the check, the KIF reader, the conversion to a `Kifu`, the workspace and its snapshot
// written as JSON. Target: under 50 ms on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "src/app/commands/file/record_text.hpp"
#include "src/app/state/workspace/legal/mod.hpp"
#include "src/app/state/workspace/mod.hpp"
#include "src/shogi/converter/testing/shuffle_kif.hpp"

namespace {

void BM_OpenKifFromBytesToSnapshot(benchmark::State& state) {
  const std::string bytes = tavum::shogi::converter::testing::shuffle_kif(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto kifu = tavum::app::commands::file::import_record_bytes(bytes, tavum::shogi::converter::KifuFormat::Kif);
    if (!kifu) {
      state.SkipWithError("the record was refused");
      break;
    }
    auto workspace = tavum::app::state::workspace::LegalWorkspace::create(std::move(*kifu), false);
    benchmark::DoNotOptimize(tavum::app::state::workspace::to_json(workspace.snapshot()).size());
  }
}
BENCHMARK(BM_OpenKifFromBytesToSnapshot)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
