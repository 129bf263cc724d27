// The settings commands' costs: a Debug record that the level in force filters out (the setters
// write one on every call; it must cost next to nothing and allocate nothing), and a run of 1,000
// `update_sidebar_ratio` calls, each saving "layout_prefs.json" atomically, with a `get_layout_prefs`
// beside each that waits for the save: per-call percentiles as counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace {

std::atomic<std::size_t> g_allocations{0};

}  // namespace

// Out of line, so that the compiler never sees malloc's pointer reach operator delete or a new
// pointer reach free() (g++ 12 then warns of a mismatched deallocation, although these are the pair).
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
  std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace {

using namespace tavum::app;
using Clock = std::chrono::steady_clock;

void FilteredOutDebugRecord(benchmark::State& state) {
  tavum::log::set_max_level(tavum::log::LevelFilter::Info);
  const std::string_view command = "set_box_level";
  unsigned level = 7;
  const std::size_t before = g_allocations.load();
  for (auto _ : state) {
    tavum::log::debug("tavum_lib::app::commands::design_profiles", "Command: {} - level: {}", command, level);
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
}
BENCHMARK(FilteredOutDebugRecord);

double percentile(std::vector<double> micros, double p) {
  std::sort(micros.begin(), micros.end());
  return micros[static_cast<std::size_t>(p * static_cast<double>(micros.size() - 1))];
}

void SequentialSidebarRatioSaves(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavum_settings_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  auto plugin = std::make_shared<store::StorePlugin>(store::StorePluginOptions{folder, nullptr});
  auto explorer = tavum::async::unbounded_channel<state::explorer::ExplorerChanged>();
  auto profiles = tavum::async::unbounded_channel<state::engine_profiles::ProfilesChanged>();
  auto session = tavum::async::unbounded_channel<state::session::SessionUpdate>();
  auto app = state::AppState::create(AppHandle{plugin, std::make_shared<EventBus>(), folder}, explorer.first,
                                     profiles.first, session.first, {});
  tavum::async::TestRuntime runtime;
  const commands::CommandContext context{&runtime, app, nullptr};
  std::vector<double> setter_micros;
  std::vector<double> getter_micros;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const Clock::time_point start = Clock::now();
      Clock::time_point set_at;
      Clock::time_point got_at;
      const std::string ratio = R"({"ratio":)" + std::to_string((i % 100) / 100.0) + "}";
      commands::invoke_handler(
          context,
          commands::Invocation{"update_sidebar_ratio", *tavum::json::parse(ratio),
                               commands::Responder([&](commands::Answer) { set_at = Clock::now(); })});
      commands::invoke_handler(
          context,
          commands::Invocation{"get_layout_prefs", tavum::json::JsonValue(tavum::json::JsonObject{}),
                               commands::Responder([&](commands::Answer) { got_at = Clock::now(); })});
      runtime.run_until_idle();
      setter_micros.push_back(std::chrono::duration<double, std::micro>(set_at - start).count());
      getter_micros.push_back(std::chrono::duration<double, std::micro>(got_at - start).count());
    }
  }
  state.counters["set_p50_us"] = percentile(setter_micros, 0.50);
  state.counters["set_p99_us"] = percentile(setter_micros, 0.99);
  state.counters["get_p99_us"] = percentile(getter_micros, 0.99);
  app.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(SequentialSidebarRatioSaves)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
