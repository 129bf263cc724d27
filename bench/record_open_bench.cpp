// Opening a record file of 10,000 moves, from its bytes to the snapshot the interface receives:
// decoding, the check, the KIF reader, the conversion to a `Kifu`, the workspace and its snapshot
// written as JSON. Target: under 50 ms on one core.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

#include "src/app/commands/file/record_size.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/converter/testing/shuffle_kif.hpp"

namespace {

// The record the bytes hold, or none when they are refused (the benchmark then ends in an error).
std::optional<tavum::shogi::kifu::Kifu> imported(benchmark::State& state, std::string_view bytes) {
  auto kifu = tavum::app::commands::file::import_record_bytes(bytes, tavum::shogi::converter::KifuFormat::Kif);
  if (!kifu) {
    state.SkipWithError("the record was refused");
    return std::nullopt;
  }
  return std::move(*kifu);
}

void BM_OpenKifFromBytesToSnapshot(benchmark::State& state) {
  const std::string bytes = tavum::shogi::converter::testing::shuffle_kif(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto kifu = imported(state, bytes);
    if (!kifu) break;
    auto workspace = tavum::app::state::workspace::LegalWorkspace::create(std::move(*kifu), false);
    benchmark::DoNotOptimize(tavum::app::state::workspace::to_json(workspace.snapshot()).size());
  }
}
BENCHMARK(BM_OpenKifFromBytesToSnapshot)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// What the open command does before the record replaces the one being edited: the bytes read into a
// record, its workspace built and measured against the answer bound (the measure counts the texts
// the snapshot keeps written instead of writing the snapshot). Each run's record is freed with the
// clock stopped: the command frees the record it replaces on the blocking pool, off its answer's
// path. (Freed on a thread while the next run read its record, it made that run about a fifth
// slower: the two threads share the allocator's locks; in the program it overlaps the answer's
// transfer instead.)
void BM_OpenKifToTheMeasuredWorkspace(benchmark::State& state) {
  const std::string bytes = tavum::shogi::converter::testing::shuffle_kif(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto kifu = imported(state, bytes);
    if (!kifu) break;
    auto workspace = tavum::app::commands::file::workspace_to_show(std::move(*kifu), bytes.size(), "「bench.kif」");
    if (!workspace) {
      state.SkipWithError("the record was refused as too large");
      break;
    }
    benchmark::DoNotOptimize(workspace->current_node_id());
    state.PauseTiming();
    { auto replaced = std::move(*workspace); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenKifToTheMeasuredWorkspace)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The measure alone, on the snapshot of a 100,000-ply workspace with its texts kept: the snapshot
// written and its length taken (0), against its length counted (1).
void BM_MeasureAHundredThousandPlySnapshot(benchmark::State& state) {
  auto kifu = imported(state, tavum::shogi::converter::testing::shuffle_kif(100'000));
  if (!kifu) return;
  const auto workspace = tavum::app::state::workspace::LegalWorkspace::create(std::move(*kifu), false);
  const auto snapshot = workspace.snapshot();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = state.range(0) == 0 ? tavum::app::state::workspace::to_json(snapshot).size()
                                : tavum::app::state::workspace::json_size(snapshot);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MeasureAHundredThousandPlySnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sizes that decide whether a record can be opened and shown: the file's bytes and its snapshot's
// (counters "file_mb", "snapshot_mb"), against the 64 MiB bound of a record file and the 48 MiB bound
// of one answer to the interface.
void BM_RecordFileAndSnapshotSizes(benchmark::State& state) {
  const std::string bytes = tavum::shogi::converter::testing::shuffle_kif(static_cast<std::size_t>(state.range(0)));
  std::size_t snapshot = 0;
  for (auto _ : state) {
    auto kifu = imported(state, bytes);
    if (!kifu) break;
    auto workspace = tavum::app::state::workspace::LegalWorkspace::create(std::move(*kifu), false);
    snapshot = tavum::app::state::workspace::to_json(workspace.snapshot()).size();
  }
  state.counters["file_mb"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  state.counters["snapshot_mb"] = static_cast<double>(snapshot) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RecordFileAndSnapshotSizes)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
