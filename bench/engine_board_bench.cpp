// TavumEngine board core: make+unmake pairs and attack queries per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bitboard.hpp"
#include "position.hpp"

namespace {

using namespace engine;

// The move benchmark replays legal moves prepared before timing, the attack benchmark asks for the
// attackers of each square by both colours, and the slider benchmark needs no position, only
// random occupancies. Each timed pass covers its whole workload, so the rates come from counters
// of work done and not from the number of iterations. Results are folded into one value and handed
// to DoNotOptimize, which keeps the compiler from dropping the work.
const char* const POSITIONS[] = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1",
    "ln1g5/1r2S1k2/p2pppn2/2ps2p2/1p7/2P6/PPSPPPPLP/2G2K1pr/LN4G1b w BGSLPnp 62",
};

// Every legal move of the position (found by completing each 16-bit move the encoding can name).
std::vector<Move> legal_moves(const Position& pos) {
  std::vector<Move> out;
  for (int f = 0; f < SQ_NB; ++f)
    for (int t = 0; t < SQ_NB; ++t)
      for (bool promote : {false, true}) {
        const Square from = static_cast<Square>(f), to = static_cast<Square>(t);
        // Most from-to pairs name no real move, so MOVE_NONE is filtered out before the legality
        // test.
        const Move m = pos.to_move(promote ? make_move_promote16(from, to) : make_move16(from, to));
        if (m != MOVE_NONE && pos.legal_input_move(m)) out.push_back(m);
      }
  // Drops have no origin square, so they are tried per piece kind; the loop relies on the kinds
  // from PAWN to GOLD being consecutive values.
  for (int k = PAWN; k <= GOLD; ++k)
    for (int t = 0; t < SQ_NB; ++t) {
      const Move m = pos.to_move(make_move_drop(static_cast<Square>(t), static_cast<Piece>(k)));
      if (m != MOVE_NONE && pos.legal_input_move(m)) out.push_back(m);
    }
  return out;
}

void BM_MakeUnmake(benchmark::State& state) {
  // What one position needs for replay; checks[i] belongs to moves[i], so the two vectors must
  // keep the same order and length.
  struct Case {
    Position pos;
    StateInfo root;
    std::vector<Move> moves;
    std::vector<bool> checks;
  };
  std::vector<std::unique_ptr<Case>> cases;
  for (const char* sfen : POSITIONS) {
    // Held on the heap because set is given the address of root: growing the vector then moves
    // only the pointer, not the position or its state.
    auto c = std::make_unique<Case>();
    if (!c->pos.set(sfen, &c->root)) state.SkipWithError("bad position");
    c->moves = legal_moves(c->pos);
    // Worked out ahead so that the timed loop measures do_move and undo_move without the cost of
    // gives_check.
    for (Move m : c->moves)
      c->checks.push_back(c->pos.gives_check(m));
    cases.push_back(std::move(c));
  }
  // One state record serves every move, since each move is undone before the next is made and the
  // depth never passes one.
  StateInfo next;
  int64_t pairs = 0;
  for (auto _ : state) {
    for (auto& c : cases) {
      for (size_t i = 0; i < c->moves.size(); ++i) {
        c->pos.do_move(c->moves[i], next, c->checks[i]);
        c->pos.undo_move(c->moves[i]);
      }
      pairs += static_cast<int64_t>(c->moves.size());
    }
    benchmark::DoNotOptimize(next.board_key);
  }
  // kIsRate divides the total by the elapsed time, giving pairs per second.
  state.counters["make_unmake_pairs_per_second"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakeUnmake);

void BM_AttackersTo(benchmark::State& state) {
  std::vector<std::unique_ptr<Position>> positions;
  // roots[i] is the state of positions[i] and has to live as long as it.
  std::vector<std::unique_ptr<StateInfo>> roots;
  for (const char* sfen : POSITIONS) {
    positions.push_back(std::make_unique<Position>());
    roots.push_back(std::make_unique<StateInfo>());
    if (!positions.back()->set(sfen, roots.back().get())) state.SkipWithError("bad position");
  }
  int64_t queries = 0;
  for (auto _ : state) {
    Bitboard sum;
    for (const auto& p : positions)
      for (int s = 0; s < SQ_NB; ++s) {
        sum |= p->attackers_to(BLACK, static_cast<Square>(s), p->pieces());
        sum |= p->attackers_to(WHITE, static_cast<Square>(s), p->pieces());
      }
    // Two queries a square, one for each colour: four positions give 4 * SQ_NB * 2 a pass.
    queries += static_cast<int64_t>(positions.size()) * SQ_NB * 2;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["attack_queries_per_second"] =
      benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AttackersTo);

// The slider attacks alone, under random occupancies: the selected implementation and the portable one.
template <Bitboard (*Bishop)(Square, const Bitboard&), Bitboard (*RookRank)(Square, const Bitboard&)>
void BM_SliderAttacks(benchmark::State& state) {
  // The fixed seed gives both instantiations the same occupancies, so their figures can be
  // compared.
  std::mt19937_64 rng(3);
  std::vector<Bitboard> occupancies;
  // ANDing two random words leaves a bit set one time in four, so about a quarter of the squares
  // are occupied; the mask clears bits that are not squares.
  for (int i = 0; i < 256; ++i)
    occupancies.push_back(Bitboard(rng() & rng(), rng() & rng()) & ALL_BB);
  int64_t queries = 0;
  for (auto _ : state) {
    Bitboard sum;
    for (const Bitboard& occ : occupancies)
      for (int s = 0; s < SQ_NB; ++s) {
        sum ^= Bishop(static_cast<Square>(s), occ);
        sum ^= RookRank(static_cast<Square>(s), occ);
      }
    queries += static_cast<int64_t>(occupancies.size()) * SQ_NB * 2;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["attack_queries_per_second"] =
      benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SliderAttacks<bishop_attacks_bb, rook_rank_attacks_bb>)->Name("BM_SliderAttacks/selected");
BENCHMARK(BM_SliderAttacks<portable::bishop_attacks_bb, portable::rook_rank_attacks_bb>)
    ->Name("BM_SliderAttacks/portable");

}  // namespace
