// Saving a record as the save command does: `export_kif` (tree walk, record JSON, deflate, Base64,
// KIF text), the Shift_JIS encoding and the atomic write (temporary file, flush, rename, folder
// flush) of a record of about 10,000 nodes with comments, times and engine analyses. Target: under
// 150 ms, in the temporary folder (a disk, not tmpfs: the flushes are part of the cost).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "src/app/commands/file/record_save.hpp"
#include "src/record/converter/testing/random_kifu.hpp"

namespace {

namespace fs = std::filesystem;
using tavum::shogi::kifu::Kifu;

void BM_SaveRecord10000NodesWithAnalyses(benchmark::State& state) {
  const Kifu kifu = tavum::shogi::converter::testing::random_kifu(
      42, {.main_length = 150, .branches = 10'000 / 11, .branch_length = 20, .visible_only = false});
  const fs::path folder = fs::temp_directory_path() / ("tavum_record_save_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path target = folder / "game.kif";
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto encoded = tavum::app::commands::file::record_file_bytes(kifu, target);
    if (!encoded) {
      state.SkipWithError("the export failed");
      break;
    }
    bytes = encoded->bytes.size();
    if (!tavum::app::commands::file::write_record_file(target, encoded->bytes)) {
      state.SkipWithError("the write failed");
      break;
    }
  }
  state.counters["nodes"] = static_cast<double>(kifu.nodes().size());
  state.counters["analyses"] = static_cast<double>(kifu.node_analyses().size());
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024.0;
  fs::remove_all(folder);
}
BENCHMARK(BM_SaveRecord10000NodesWithAnalyses)->Unit(benchmark::kMillisecond);

}  // namespace
