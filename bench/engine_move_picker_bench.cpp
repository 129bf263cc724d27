// TavumEngine move picker: moves handed out per second on the four bench positions, one picker per
// node drained to the end as the main search at depth 8 (captures, quiets and the bad ones, every quiet
// scored and partly sorted) and as quiescence (the captures only), over freshly cleared statistics.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "memory/large_pages.hpp"
#include "position.hpp"
#include "search/history_tables.hpp"
#include "search/move_picker.hpp"
#include "thread/shared_histories.hpp"

namespace {

using namespace engine;

// The positions of the engine's "bench" command.
constexpr std::array<std::string_view, 4> BENCH_POSITIONS = {
    "lnsgkgsnl/1r7/p1ppp1bpp/1p3pp2/7P1/2P6/PP1PPPP1P/1B3S1R1/LNSGKG1NL b - 9",
    "l4S2l/4g1gs1/5p1p1/pr2N1pkp/4Gn3/PP3PPPP/2GPP4/1K7/L3r+s2L w BS2N5Pb 1",
    "6n1l/2+S1k4/2lp4p/1np1B2b1/3PP4/1N1S3rP/1P2+pPP+p1/1p1G5/3KG2r1 b GSN2L4Pgs2p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
};

struct Tables {
  Tables() {
    clear_statistics(*statistics);
    reset_low_ply_history(*statistics);
    if (shared.allocate(1)) clear_shared_slice(shared, 0, 1);
    continuation.fill(&statistics->continuation_sentinel());
  }
  LargePagePtr<SearchStatistics> statistics = make_large_page<SearchStatistics>();
  SharedHistories shared;
  std::array<const PieceToHistory*, 6> continuation{};
};

void run_picker(benchmark::State& state, int32_t depth) {
  static Tables tables;
  const std::string_view sfen = BENCH_POSITIONS[static_cast<size_t>(state.range(0))];
  Position pos;
  StateInfo root{};
  if (!tables.shared.pawn() || !pos.set(sfen, &root)) {
    state.SkipWithError("no tables or an invalid position");
    return;
  }
  const SearchStatistics& s = *tables.statistics;
  const PawnHistoryEntry& pawn = tables.shared.pawn_entry(pos.state()->pawn_key);
  int64_t moves = 0;
  for (auto _ : state) {
    MovePicker picker(pos, MOVE_NONE, depth, s.main_history, s.low_ply_history, s.capture_history,
                      tables.continuation, pawn, 3, false);
    while (const Move m = picker.next_move()) {
      benchmark::DoNotOptimize(m);
      ++moves;
    }
  }
  state.SetItemsProcessed(moves);
  state.counters["moves_per_node"] = static_cast<double>(moves) / static_cast<double>(state.iterations());
}

void BM_MovePickerMainSearch(benchmark::State& state) {
  run_picker(state, 8);
}
void BM_MovePickerQuiescence(benchmark::State& state) {
  run_picker(state, 0);
}

}  // namespace

BENCHMARK(BM_MovePickerMainSearch)->DenseRange(0, 3);
BENCHMARK(BM_MovePickerQuiescence)->DenseRange(0, 3);
