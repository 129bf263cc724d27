// Costs of a search as the client sees it: reading and merging one info line of a real engine into
// the running report, and how long an infinite search of fairy-stockfish (when installed) takes to
// end after stop_search asks for it; the goal for that is 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "src/record/core/board_sfen.hpp"
#include "src/engine_client/handshake.hpp"
#include "src/engine_client/info_merge.hpp"
#include "src/engine_client/search.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tavum::shogi::usi;

// A line as fairy-stockfish writes it, with a key of its own and a long variation.
constexpr std::string_view kInfoLine =
    "info depth 14 seldepth 22 multipv 1 score cp 149 nodes 338731 nps 366591 tbhits 0 time 924 pv 1g1f 3a3b "
    "7i6h 7a8b 5g5f 5c5d 2h2f 6c6d 7f7e 6d6e 2f3f 3b4c 8i7g 4d4e";

void InfoLineMerge(benchmark::State& state) {
  SearchInfo report;
  for (auto _ : state) {
    auto line = ::usi::parse_engine_line(kInfoLine);
    const auto* info = line->get_if<::usi::UsiResponse::Info>();
    benchmark::DoNotOptimize(handle_info(report, info->items));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InfoLineMerge);

constexpr std::string_view kEngine = "/usr/games/fairy-stockfish";

// From stop_search's call to its result, for a search that has run a little while.
void StopLatency(benchmark::State& state) {
  if (!std::filesystem::exists(kEngine)) {
    state.SkipWithError("fairy-stockfish is not installed");
    return;
  }
  tavum::async::Runtime runtime;
  const EnginePosition startpos{"startpos", tavum::shogi::resolve_startpos("startpos"), {}};
  auto started = runtime.block_on(
      start(runtime, std::filesystem::path(kEngine), startpos, {{OptionKey{"Hash"}, OptionValue::integer(16)}}, 60s));
  if (!started || !*started) {
    state.SkipWithError("the engine did not start");
    return;
  }
  UsiEngine engine = std::move(**started);
  for (auto _ : state) {
    auto [finished_tx, finished_rx] = tavum::async::signal();
    auto [reports_tx, reports_rx] = tavum::async::latest_channel<SearchInfo>();
    search(engine, SearchMode::normal(TimeLimit<SearchClock>::infinite()), std::move(finished_tx),
           std::move(reports_tx), 100ms);
    std::this_thread::sleep_for(200ms);
    const auto asked = std::chrono::steady_clock::now();
    auto stopped = runtime.block_on(stop_search(std::move(engine)));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - asked;
    if (!stopped || !*stopped) {
      state.SkipWithError("the search failed");
      return;
    }
    state.SetIterationTime(took.count());
    engine = std::move((*stopped)->engine);
  }
}
BENCHMARK(StopLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
