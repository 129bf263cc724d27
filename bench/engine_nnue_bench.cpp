// TavumEngine evaluation: evaluations per second on one thread, incremental after a move and full
// refresh, with the AVX2 and the scalar arithmetic, on a seeded random network from the generator.
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "movegen.hpp"
#include "network_writer.hpp"
#include "nnue/byte_source.hpp"
#include "nnue/network_file.hpp"
#include "nnue/nnue_evaluate.hpp"
#include "position.hpp"

namespace {

using namespace engine;

const char* const POSITIONS[] = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1",
    "ln1g5/1r2S1k2/p2pppn2/2ps2p2/1p7/2P6/PPSPPPPLP/2G2K1pr/LN4G1b w BGSLPnp 62",
};

const ZeroedBlock& random_network() {
  static const ZeroedBlock image = [] {
    nngen::NetworkRecipe recipe;
    recipe.mode = nngen::NetworkMode::Random;
    recipe.seed = 12345;
    const std::vector<std::byte> bytes = nngen::generate_network_bytes(recipe);
    MemoryByteSource source(bytes);
    return std::move(parse_network(source).image);
  }();
  return image;
}

struct Fixture {
  Position pos;
  StateInfo root{};
  std::vector<Move> moves;
  explicit Fixture(const char* sfen) {
    (void)pos.set(sfen, &root);
    MoveList list;
    list.last = generate<GenKind::LEGAL>(pos, list.moves);
    moves.assign(list.begin(), list.end());
  }
};

// Every legal move of the positions in turn, made and unmade around `at_move`.
class MoveCycle {
 public:
  MoveCycle() {
    for (const char* sfen : POSITIONS) fixtures_.emplace_back(sfen);
  }
  std::deque<Fixture>& fixtures() { return fixtures_; }
  template <typename AtMove>
  void step(AtMove at_move) {
    Fixture& f = fixtures_[fixture_];
    const Move m = f.moves[move_];
    f.pos.do_move(m, next_, f.pos.gives_check(m));
    at_move(f.pos);
    f.pos.undo_move(m);
    if (++move_ == f.moves.size()) {
      move_ = 0;
      fixture_ = (fixture_ + 1) % fixtures_.size();
    }
  }

 private:
  std::deque<Fixture> fixtures_;
  StateInfo next_{};
  size_t fixture_ = 0, move_ = 0;
};

// One evaluation of the position after each legal move in turn, from the sums of the position before:
// the search's common case (a row or two per changed piece, a refresh after a king move).
template <nnue::Simd simd>
void BM_EvaluateAfterMove(benchmark::State& state) {
  const ConstNetworkImage net{random_network().data()};
  MoveCycle cycle;
  for (Fixture& f : cycle.fixtures()) nnue::evaluate_with<simd>(net, f.pos, true);
  for (auto _ : state)
    cycle.step([&](Position& pos) { benchmark::DoNotOptimize(nnue::evaluate_with<simd>(net, pos, false)); });
  state.SetItemsProcessed(state.iterations());
}

// The same moves made and unmade without evaluating: the share of the figure above that is not the
// evaluation's.
void BM_MoveOnly(benchmark::State& state) {
  MoveCycle cycle;
  for (auto _ : state) cycle.step([](Position& pos) { benchmark::DoNotOptimize(pos.st->board_key); });
  state.SetItemsProcessed(state.iterations());
}

// A full refresh of both perspectives (76 rows) and the layers, as when a position is set.
template <nnue::Simd simd>
void BM_EvaluateRefresh(benchmark::State& state) {
  const ConstNetworkImage net{random_network().data()};
  std::deque<Fixture> fixtures;
  for (const char* sfen : POSITIONS) fixtures.emplace_back(sfen);
  size_t fi = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nnue::evaluate_with<simd>(net, fixtures[fi].pos, true));
    fi = (fi + 1) % fixtures.size();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MoveOnly);
BENCHMARK(BM_EvaluateAfterMove<nnue::Simd::Scalar>)->Name("BM_EvaluateAfterMove/scalar");
BENCHMARK(BM_EvaluateRefresh<nnue::Simd::Scalar>)->Name("BM_EvaluateRefresh/scalar");
#if defined(TAVUM_ENGINE_AVX2)
BENCHMARK(BM_EvaluateAfterMove<nnue::Simd::Avx2>)->Name("BM_EvaluateAfterMove/avx2");
BENCHMARK(BM_EvaluateRefresh<nnue::Simd::Avx2>)->Name("BM_EvaluateRefresh/avx2");
#endif

}  // namespace
