// The explorer's walk and snapshot. Targets: `build_tree` of 50,000 files in 5,000 folders on tmpfs
// under 1 s warm (peak memory reported as the counter "peak_rss_mb"); the snapshot of that tree with the
// root and ten folders expanded, written as compact JSON, under 10 ms. Paste: a folder of 1,000 small
// files copied into the working folder.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "src/app/state/explorer/confined_files.hpp"
#include "src/app/state/explorer/file_helpers.hpp"
#include "src/app/state/explorer/state.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"

namespace {

namespace fs = std::filesystem;
namespace ex = tavum::app::state::explorer;

// tmpfs when there is one, so that the walk measures the program, not the disk.
fs::path scratch(const std::string& name) {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path folder = base / ("tavum_explorer_bench_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// 5,000 folders (50 of 100), 10 files each.
fs::path fixture_tree() {
  static const fs::path root = [] {
    const fs::path folder = scratch("tree");
    for (int a = 0; a < 50; ++a) {
      for (int b = 0; b < 100; ++b) {
        const fs::path leaf = folder / ("group" + std::to_string(a)) / ("folder" + std::to_string(b));
        fs::create_directories(leaf);
        for (int f = 0; f < 10; ++f) std::ofstream(leaf / ("game" + std::to_string(f) + ".kif")) << "x";
      }
    }
    return folder;
  }();
  return root;
}

double peak_rss_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BuildTree50000Files(benchmark::State& state) {
  const fs::path root = fixture_tree();
  (void)ex::build_tree(root);  // warm
  for (auto _ : state) {
    auto tree = ex::build_tree(root);
    benchmark::DoNotOptimize(tree->children.size());
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_BuildTree50000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

tavum::async::Task<void> prepare(ex::ExplorerState& explorer, tavum::async::Runtime& runtime, fs::path root) {
  co_await explorer.open_working_folder(runtime, root);
  for (int a = 0; a < 10; ++a) explorer.toggle_expand(root / ("group" + std::to_string(a)));
}

void BM_SnapshotRootAndTenFoldersAsJson(benchmark::State& state) {
  const fs::path root = fixture_tree();
  tavum::async::TestRuntime runtime;
  auto [notifier, signals] = tavum::async::unbounded_channel<ex::ExplorerChanged>();
  ex::ExplorerState explorer(notifier);
  (void)runtime.block_on(prepare(explorer, runtime, root));
  for (auto _ : state) {
    auto snapshot = runtime.block_on(explorer.snapshot());
    benchmark::DoNotOptimize(tavum::json::serialize(*snapshot)->size());
  }
}
BENCHMARK(BM_SnapshotRootAndTenFoldersAsJson)->Unit(benchmark::kMillisecond);

void BM_Paste1000SmallFiles(benchmark::State& state) {
  const fs::path root = scratch("paste");
  fs::create_directories(root / "from");
  for (int f = 0; f < 1000; ++f) std::ofstream(root / "from" / ("game" + std::to_string(f) + ".kif")) << "x";
  ex::ConfinedFiles files(ex::system_file_calls(), root, fs::canonical(root));
  int round = 0;
  for (auto _ : state) {
    const fs::path into = root / ("into" + std::to_string(round++));
    fs::create_directories(into);
    benchmark::DoNotOptimize(files.copy_into(root / "from", into).has_value());
  }
  fs::remove_all(root);
}
BENCHMARK(BM_Paste1000SmallFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
