// Perft over the rules position from the even-game start: legal moves by trial, make and unmake.
// Depth 5 gives 19861490 leaves; the counters report leaves and nodes per second.
#include <benchmark/benchmark.h>

#include "shogi/perft.hpp"

namespace {

constexpr const char* EVEN_GAME = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

void BM_PerftEvenGame(benchmark::State& state) {
  auto position = shogi::Position::from_sfen(EVEN_GAME);
  if (!position) {
    state.SkipWithError("the even-game SFEN was refused");
    return;
  }
  const auto depth = static_cast<unsigned>(state.range(0));
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = shogi::perft(*position, depth);
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["nodes_per_second"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
  if (depth == 5 && leaves != 19861490) state.SkipWithError("perft(5) is not 19861490");
}
BENCHMARK(BM_PerftEvenGame)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_MakeUnmakeEvenGame(benchmark::State& state) {
  auto position = shogi::Position::from_sfen(EVEN_GAME);
  const auto move = *shogi::Move::from_usi("7g7f");
  for (auto _ : state) {
    benchmark::DoNotOptimize(position->make_move(move));
    benchmark::DoNotOptimize(position->unmake_move());
  }
}
BENCHMARK(BM_MakeUnmakeEvenGame);

}  // namespace
