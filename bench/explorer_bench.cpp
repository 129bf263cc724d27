// The explorer's walk and snapshot. Targets: `build_tree` of 50,000 files in 5,000 folders on tmpfs
// under 1 s warm (peak memory reported as the counter "peak_rss_mb"); the snapshot of that tree with the
// root and ten folders expanded, written as compact JSON, under 10 ms. Paste: a folder of 1,000 small
// files copied into the working folder; one 1 GB file pasted through the command while another
// caller asks for `get_explorer_snapshot` again and again (the paste holds the explorer's lock for
// its whole job, so each snapshot waits for it): the paste's time and the snapshot latencies as
// counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/state/app_state.hpp"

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
  // The temporary folder stands in where `/dev/shm` is absent; timings then include whatever file
  // system holds it.
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  // The process id keeps two runs at the same time apart, and `name` keeps the benchmarks of one
  // run apart.
  fs::path folder = base / ("tavum_explorer_bench_" + std::to_string(::getpid()) + "_" + name);
  // A leftover folder of the same name would add its files to the counts, so it goes first;
  // `remove_all` accepts a path that does not exist.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// 5,000 folders (50 of 100), 10 files each.
fs::path fixture_tree() {
  // Built on the first call and shared by all later ones, so the benchmarks that use it must leave
  // the tree unchanged.
  static const fs::path root = [] {
    const fs::path folder = scratch("tree");
    for (int a = 0; a < 50; ++a) {
      for (int b = 0; b < 100; ++b) {
        const fs::path leaf = folder / ("group" + std::to_string(a)) / ("folder" + std::to_string(b));
        fs::create_directories(leaf);
        // Each stream is a temporary that closes at the end of its statement, so 50,000 files
        // never hold more than one descriptor open.
        for (int f = 0; f < 10; ++f) std::ofstream(leaf / ("game" + std::to_string(f) + ".kif")) << "x";
      }
    }
    return folder;
  }();
  return root;
}

// Linux gives `ru_maxrss` in KiB, so 204,800 becomes 200. It is the peak of the whole process so
// far: benchmarks run earlier in the same process can raise it.
double peak_rss_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BuildTree50000Files(benchmark::State& state) {
  const fs::path root = fixture_tree();
  (void)ex::build_tree(root);  // warm
  for (auto _ : state) {
    // `tree` leaves scope within the iteration, so releasing it is timed along with the walk.
    auto tree = ex::build_tree(root);
    benchmark::DoNotOptimize(tree->children.size());
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_BuildTree50000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

// A coroutine: `root` is taken by value so that its frame owns a copy, while `explorer` and
// `runtime` are references and must outlive the task. The folder has to be open before the
// toggles, and since a toggle flips the state, each of group0 to group9 gets exactly one.
tavum::async::Task<void> prepare(ex::ExplorerState& explorer, tavum::async::Runtime& runtime, fs::path root) {
  co_await explorer.open_working_folder(runtime, root);
  for (int a = 0; a < 10; ++a) explorer.toggle_expand(root / ("group" + std::to_string(a)));
}

void BM_SnapshotRootAndTenFoldersAsJson(benchmark::State& state) {
  const fs::path root = fixture_tree();
  tavum::async::TestRuntime runtime;
  // Nothing here receives from `signals`; it stays in scope so that the receiving end lives as
  // long as the explorer.
  auto [notifier, signals] = tavum::async::unbounded_channel<ex::ExplorerChanged>();
  ex::ExplorerState explorer(notifier);
  (void)runtime.block_on(prepare(explorer, runtime, root));
  for (auto _ : state) {
    // Taking the snapshot and writing its JSON are timed together; opening the folder and
    // expanding the ten groups happened before the loop.
    auto snapshot = runtime.block_on(explorer.snapshot());
    benchmark::DoNotOptimize(tavum::json::serialize(*snapshot)->size());
  }
}
BENCHMARK(BM_SnapshotRootAndTenFoldersAsJson)->Unit(benchmark::kMillisecond);

void BM_Paste1000SmallFiles(benchmark::State& state) {
  const fs::path root = scratch("paste");
  fs::create_directories(root / "from");
  for (int f = 0; f < 1000; ++f) std::ofstream(root / "from" / ("game" + std::to_string(f) + ".kif")) << "x";
  // `fs::canonical` throws for a path that does not exist, so the folder must be created before
  // this line.
  ex::ConfinedFiles files(ex::system_file_calls(), root, fs::canonical(root));
  int round = 0;
  for (auto _ : state) {
    // A new destination for each round, so no copy meets the names left by the one before.
    // Creating it is part of the timed work, though small beside 1,000 copies.
    const fs::path into = root / ("into" + std::to_string(round++));
    fs::create_directories(into);
    benchmark::DoNotOptimize(files.copy_into(root / "from", into).has_value());
  }
  fs::remove_all(root);
}
BENCHMARK(BM_Paste1000SmallFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace app = tavum::app;
using Clock = std::chrono::steady_clock;

// The answer of one call, waited for on this thread.
app::commands::Answer call_and_wait(const app::commands::CommandContext& context, std::string name,
                                    const std::string& arguments) {
  // A promise can only be moved; behind a shared pointer it can be held by the callback and by
  // this function at once, and lives until both have let go.
  auto answered = std::make_shared<std::promise<app::commands::Answer>>();
  std::future<app::commands::Answer> answer = answered->get_future();
  // The parse result is dereferenced unchecked, so `arguments` must be valid JSON.
  app::commands::invoke_handler(
      context, app::commands::Invocation{std::move(name), *tavum::json::parse(arguments),
                                         app::commands::Responder([answered](app::commands::Answer a) {
                                           // The handler must answer exactly once: a second
                                           // `set_value` would throw, and `get()` below blocks
                                           // until the first.
                                           answered->set_value(std::move(a));
                                         })});
  return answer.get();
}

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Sorts its own copy and picks the element at p * (n - 1), rounded down, without interpolating.
// With three values p = 0.5 gives index 1, the middle one; with four, 1.5 becomes 1, the lower of
// the middle two; p = 1 gives the maximum. `p` must lie between 0 and 1.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// On the disk (the temporary folder), where a user's 1 GB file would be; tmpfs would only show the
// copy loop.
void BM_Paste1GbFileWithSnapshots(benchmark::State& state) {
  // Does not use `scratch`, which would prefer tmpfs.
  const fs::path root = fs::temp_directory_path() / ("tavum_explorer_bench_" + std::to_string(::getpid()) + "_big");
  fs::remove_all(root);
  fs::create_directories(root / "work" / "from");
  {
    // The inner scope closes the stream, so all 1,024 blocks of 1 MiB (1,073,741,824 bytes) are
    // handed to the system before the paste reads the file.
    std::ofstream big(root / "work" / "from" / "big.bin", std::ios::binary);
    const std::string block(1 << 20, 'k');
    for (int i = 0; i < 1024; ++i) big.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  auto plugin = std::make_shared<app::store::StorePlugin>(app::store::StorePluginOptions{root / "data", nullptr});
  // The three channel pairs stay whole in this function, which keeps their receivers alive while
  // the state sends to them.
  auto explorer = tavum::async::unbounded_channel<ex::ExplorerChanged>();
  auto profiles = tavum::async::unbounded_channel<app::state::engine_profiles::ProfilesChanged>();
  auto session = tavum::async::unbounded_channel<app::state::session::SessionUpdate>();
  auto app_state = app::state::AppState::create(app::AppHandle{plugin, std::make_shared<app::EventBus>(), root},
                                                explorer.first, profiles.first, session.first, {});
  tavum::async::Runtime runtime;
  const app::commands::CommandContext context{&runtime, app_state, nullptr};
  // Writes a path as a JSON string with its quotes and escapes, so that it can be spliced into the
  // raw argument texts below.
  const auto quoted = [](const fs::path& path) { return tavum::json::write(tavum::json::JsonValue(path.string())); };
  (void)call_and_wait(context, "open_working_folder", R"({"path":)" + quoted(root / "work") + "}");

  std::vector<double> paste_ms;
  std::vector<double> snapshot_ms;
  int round = 0;
  for (auto _ : state) {
    const fs::path into = root / "work" / ("into" + std::to_string(round++));
    fs::create_directories(into);
    // Set by the paste thread and read by this one, hence atomic. The thread captures it and
    // `into` by reference, so the join must come before either leaves scope.
    std::atomic<bool> pasted{false};
    const Clock::time_point start = Clock::now();
    std::thread paste([&] {
      (void)call_and_wait(context, "copy_explorer_items",
                          R"({"sources":[)" + quoted(root / "work" / "from" / "big.bin") + R"(],"dest":)" +
                              quoted(into) + "}");
      pasted = true;
    });
    // Asks for one snapshot after another until the paste has its answer. The flag is read only
    // between calls, so the last snapshot may finish after the paste does.
    while (!pasted) {
      const Clock::time_point asked = Clock::now();
      (void)call_and_wait(context, "get_explorer_snapshot", "{}");
      snapshot_ms.push_back(milliseconds(Clock::now() - asked));
    }
    paste.join();
    // Taken after the join, so it also covers starting the thread and any wait for that last
    // snapshot. Removing the copy on the next line is outside this figure but inside the
    // benchmark's own time.
    paste_ms.push_back(milliseconds(Clock::now() - start));
    fs::remove_all(into);
  }
  state.counters["paste_ms"] = percentile(paste_ms, 0.5);
  state.counters["snapshots"] = static_cast<double>(snapshot_ms.size());
  state.counters["snapshot_p50_ms"] = percentile(snapshot_ms, 0.5);
  state.counters["snapshot_max_ms"] = percentile(snapshot_ms, 1.0);
  // Lets go of the state before its folder is removed.
  app_state.reset();
  fs::remove_all(root);
}
// Real time, because the paste runs on another thread, whose CPU time the benchmark's default
// clock would not count.
BENCHMARK(BM_Paste1GbFileWithSnapshots)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// `delete_explorer_items` of 4,000 and 10,000 files of one folder, through the command. Target: 10,000
// under 2 s (it grew with the square of the count: 65 s for 10,000).
void BM_DeleteExplorerItems(benchmark::State& state) {
  const fs::path root = scratch("delete");
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  auto plugin = std::make_shared<app::store::StorePlugin>(app::store::StorePluginOptions{root / "data", nullptr});
  auto explorer = tavum::async::unbounded_channel<ex::ExplorerChanged>();
  auto profiles = tavum::async::unbounded_channel<app::state::engine_profiles::ProfilesChanged>();
  auto session = tavum::async::unbounded_channel<app::state::session::SessionUpdate>();
  auto app_state = app::state::AppState::create(app::AppHandle{plugin, std::make_shared<app::EventBus>(), root},
                                                explorer.first, profiles.first, session.first, {});
  tavum::async::Runtime runtime;
  const app::commands::CommandContext context{&runtime, app_state, nullptr};
  const fs::path work = root / "work";
  fs::create_directories(work);
  const auto quoted = [](const fs::path& path) { return tavum::json::write(tavum::json::JsonValue(path.string())); };
  (void)call_and_wait(context, "open_working_folder", R"({"path":)" + quoted(work) + "}");
  for (auto _ : state) {
    // Each round deletes its files, so they are written again here with the clock stopped;
    // building the argument text is left out too.
    state.PauseTiming();
    std::string paths;
    for (std::size_t f = 0; f < count; ++f) {
      const fs::path file = work / ("game" + std::to_string(f) + ".kif");
      std::ofstream(file) << "x";
      // A comma goes before every path but the first, giving `"a","b"` for the brackets added
      // below.
      paths += (f == 0 ? "" : ",") + quoted(file);
    }
    state.ResumeTiming();
    const app::commands::Answer answer = call_and_wait(context, "delete_explorer_items", R"({"paths":[)" + paths + "]}");
    // Ends the loop with an error, so that a refused delete is not reported as a fast one.
    if (!answer.ok) state.SkipWithError("the delete failed");
  }
  app_state.reset();
  fs::remove_all(root);
}
BENCHMARK(BM_DeleteExplorerItems)->Arg(4'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
