// Perft speed of the engine's board core: leaves of the legal move tree per second on one thread, the
// last ply counted from the length of the move list (bulk counting) rather than played.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "position.hpp"

namespace {

void run_perft(benchmark::State& state, std::string_view sfen, int depth, uint64_t expected) {
  engine::Position pos;
  engine::StateInfo root{};
  if (!pos.set(sfen, &root)) {
    state.SkipWithError("invalid position");
    return;
  }
  uint64_t nodes = 0;
  for (auto _ : state) {
    const uint64_t count = pos.perft(depth);
    if (count != expected) state.SkipWithError("wrong node count");
    nodes += count;
  }
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(expected));
  state.counters["nodes_per_second"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftEvenGameDepth6(benchmark::State& state) {
  run_perft(state, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 6, 547581517);
}

void BM_PerftMatsuriDepth4(benchmark::State& state) {
  run_perft(state, "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1", 4, 516925165);
}

}  // namespace

BENCHMARK(BM_PerftEvenGameDepth6)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PerftMatsuriDepth4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
