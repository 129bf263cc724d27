// Seeded random playouts for the evaluation's property tests: at every ply the incremental sums and
// score are checked against a refresh, against the same position set from its SFEN, and against the
// other implementation of the arithmetic.
//
//   check_playouts(net, /*playouts=*/6, /*plies=*/100, /*seed=*/1);
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "board_test_support.hpp"
#include "nnue/nnue_evaluate.hpp"

namespace engine::nnue_testing {

inline constexpr std::string_view PLAYOUT_STARTS[] = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL w - 1",  // a handicap: piece numbers without pieces
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1",
    "ln1g3nl/1r1s1kg2/p2ppsbpp/2p2pp2/1p5P1/2PP5/PPBSPPP1P/2G2S1R1/LN2KG1NL b - 1",
};

struct PlayoutStats {
  int evaluations = 0;
  std::set<int32_t> values;
};

// The score of the current position evaluated with `simd` on a scratch copy of its record: incremental
// from the previous record when `force` is false, a refresh when it is true. The sums land in `sums`.
// A null move's record starts with the sums it copied (its recorded changes are the earlier move's).
template <nnue::Simd simd>
int32_t evaluate_copy(ConstNetworkImage net, Position& pos, bool force, bool after_null, NnueAccumulator& sums) {
  StateInfo copy = *pos.st;
  if (!after_null) copy.accumulator.sums_valid = 0;
  copy.accumulator.value_valid = 0;
  StateInfo* kept = pos.st;
  pos.st = &copy;
  const int32_t v = nnue::evaluate_with<simd>(net, pos, force);
  pos.st = kept;
  std::memcpy(sums.sums, copy.accumulator.sums, sizeof sums.sums);
  return v;
}

inline void check_position(ConstNetworkImage net, core_testing::TestPosition& t, bool after_null,
                           PlayoutStats& stats) {
  Position& pos = t.pos;
  const std::string where = pos.sfen(pos.game_ply);
  NnueAccumulator scalar_incremental, scalar_refresh, native_refresh;
  const bool previous_valid = pos.st->previous != nullptr && pos.st->previous->accumulator.sums_valid;
  const int32_t a = evaluate_copy<nnue::Simd::Scalar>(net, pos, false, after_null, scalar_incremental);
  const int32_t b = evaluate_copy<nnue::Simd::Scalar>(net, pos, true, false, scalar_refresh);
  const int32_t c = evaluate_copy<nnue::NATIVE_SIMD>(net, pos, true, false, native_refresh);
  // The search's own path: the record itself, incremental from its previous one.
  const int32_t d = nnue::evaluate_with<nnue::NATIVE_SIMD>(net, pos, false);
  ASSERT_TRUE(previous_valid || pos.st->previous == nullptr) << where;
  EXPECT_EQ(a, b) << "incremental and refresh differ at " << where;
  EXPECT_EQ(b, c) << "the implementations differ at " << where;
  EXPECT_EQ(c, d) << "the record's incremental evaluation differs at " << where;
  EXPECT_EQ(0, std::memcmp(scalar_incremental.sums, scalar_refresh.sums, sizeof scalar_refresh.sums)) << where;
  EXPECT_EQ(0, std::memcmp(native_refresh.sums, scalar_refresh.sums, sizeof scalar_refresh.sums)) << where;
  EXPECT_EQ(0, std::memcmp(pos.st->accumulator.sums, scalar_refresh.sums, sizeof scalar_refresh.sums)) << where;

  Position from_sfen;
  StateInfo root{};
  ASSERT_TRUE(from_sfen.set(where, &root).has_value()) << where;
  EXPECT_EQ(nnue::evaluate_with<nnue::NATIVE_SIMD>(net, from_sfen, true), d) << "SFEN-set differs at " << where;
  ++stats.evaluations;
  stats.values.insert(d);
}

// Random legal moves, a null move now and then, and an occasional step back to branch elsewhere.
inline PlayoutStats check_playouts(ConstNetworkImage net, int playouts, int plies, uint64_t seed) {
  PlayoutStats stats;
  Xorshift64Star random(seed);
  for (int p = 0; p < playouts; ++p) {
    core_testing::TestPosition t(PLAYOUT_STARTS[size_t(p) % std::size(PLAYOUT_STARTS)]);
    nnue::evaluate_with<nnue::NATIVE_SIMD>(net, t.pos, true);
    std::vector<Move> made;
    for (int ply = 0; ply < plies; ++ply) {
      const std::vector<Move> legal = core_testing::legal_moves(t.pos);
      if (legal.empty()) break;
      const uint64_t r = random.next();
      if (r % 17 == 0 && !t.pos.in_check()) {
        t.line.emplace_back();
        t.pos.do_null_move(t.line.back());
        made.push_back(MOVE_NULL);
      } else if (r % 23 == 1 && !made.empty()) {
        // Back one ply: the earlier record's sums are still valid and the next move starts from them.
        made.back() == MOVE_NULL ? t.pos.undo_null_move() : t.pos.undo_move(made.back());
        made.pop_back();
        t.line.pop_back();
        continue;
      } else {
        const Move m = legal[(r >> 8) % legal.size()];
        t.make(m);
        made.push_back(m);
      }
      check_position(net, t, made.back() == MOVE_NULL, stats);
      if (::testing::Test::HasFailure()) return stats;
    }
  }
  return stats;
}

}  // namespace engine::nnue_testing
