// The compile-time board tables checked square by square against walks of the pieces' steps.
#include <gtest/gtest.h>

#include "bitboard.hpp"
#include "mate1ply.hpp"
#include "test_support.hpp"
#include "zobrist.hpp"

namespace engine {
namespace {
namespace board_tables_test {

using testing::reference_attacks;
using testing::square_set;

TEST(BoardTables, FixedEntries) {
  EXPECT_EQ(DIRECTION_BETWEEN[SQ_55][SQ_44], 1);   // 5e to 4d: right-up
  EXPECT_EQ(DIRECTION_BETWEEN[SQ_55][SQ_65], 64);  // 5e to 6e: left
  EXPECT_EQ(DIRECTION_BETWEEN[SQ_55][SQ_67], 0);   // not on a line
  EXPECT_NE(BETWEEN_INDEX[SQ_11][SQ_99], 0);
  EXPECT_EQ(BETWEEN_INDEX[SQ_11][SQ_99], BETWEEN_INDEX[SQ_99][SQ_11]);
  Bitboard diagonal;
  for (int i = 1; i <= 7; ++i)
    diagonal |= SQUARE_BB[i * 10];
  EXPECT_EQ(between_bb(SQ_11, SQ_99), diagonal);
  EXPECT_EQ(BETWEEN_INDEX[SQ_11][SQ_12], 0);
  EXPECT_EQ(PAWN_EFFECT_BB[SQ_11][BLACK], ZERO_BB);
  EXPECT_EQ(PAWN_EFFECT_BB[SQ_11][WHITE], SQUARE_BB[SQ_12]);
  EXPECT_EQ(KNIGHT_EFFECT_BB[SQ_52][BLACK], ZERO_BB);
  EXPECT_EQ(KNIGHT_EFFECT_BB[SQ_53][BLACK], SQUARE_BB[SQ_41] | SQUARE_BB[SQ_61]);
  EXPECT_EQ(KNIGHT_EFFECT_BB[SQ_55][BLACK], SQUARE_BB[SQ_43] | SQUARE_BB[SQ_63]);
  EXPECT_EQ(KING_EFFECT_BB[SQ_55].pop_count(), 8);
  EXPECT_EQ(KING_EFFECT_BB[SQ_11].pop_count(), 3);
  // The first key drawn is the generator's first output, the next kept key its fifth.
  Xorshift64Star rng(ZobristKeys::seed);
  EXPECT_EQ(ZobristKeys::psq[B_PAWN][SQ_11], rng.next());
  rng.next();
  rng.next();
  rng.next();
  EXPECT_EQ(ZobristKeys::psq[B_PAWN][SQ_12], rng.next());
  EXPECT_EQ(ZobristKeys::psq[NO_PIECE][SQ_55], 0u);
  EXPECT_EQ(ZobristKeys::psq[B_PAWN][SQ_NB], 0u);
}

TEST(BoardTables, BetweenPairsAreNumberedInSquareOrder) {
  int expected = 1;
  for (int a = 0; a < SQ_NB; ++a)
    for (int b = a + 1; b < SQ_NB; ++b) {
      const uint16_t index = BETWEEN_INDEX[a][b];
      if (index == 0) continue;
      ASSERT_EQ(index, expected) << a << " " << b;
      ++expected;
    }
  EXPECT_EQ(expected, BETWEEN_BB_NB);
}

// The origins from which a piece of the class can reach, by one move on an empty board, a square from
// which it attacks the king (promoting where it may), found by trying every origin and destination.
Bitboard reachable_checks(int kind, Square k, Color c) {
  const Piece mover[] = {PAWN, PAWN, LANCE, KNIGHT, SILVER, GOLD};
  const Bitboard zone = PROMOTION_ZONE_BB[c];
  const Piece pc = make_piece(c, mover[kind]);
  Bitboard origins;
  for (Square from = SQ_11; from < SQ_NB; ++from) {
    if (from == k) continue;
    const Bitboard destinations = reference_attacks(pc, from, ZERO_BB);
    for (Square to = SQ_11; to < SQ_NB; ++to) {
      if (to == k || !destinations.test(to)) continue;
      const bool may_promote = can_promote(pc) && (zone.test(from) || zone.test(to));
      const bool as_it_is = reference_attacks(pc, to, ZERO_BB).test(k);
      const bool promoted_gold = may_promote && reference_attacks(make_piece(c, GOLD), to, ZERO_BB).test(k);
      // Class 0 is the pawn that stays a pawn outside the zone, class 1 the pawn that promotes.
      const bool checks = kind == CAND_PAWN           ? !zone.test(to) && as_it_is
                          : kind == CAND_PAWN_PROMOTE ? zone.test(to) && promoted_gold
                                                      : as_it_is || promoted_gold;
      if (checks) origins |= square_set(from);
    }
  }
  return origins;
}

TEST(BoardTables, CheckCandidatesForEverySquareClassAndColour) {
  for (const Color c : {BLACK, WHITE})
    for (Square k = SQ_11; k < SQ_NB; ++k) {
      Bitboard step_pieces;
      for (int kind : {CAND_PAWN, CAND_PAWN_PROMOTE, CAND_KNIGHT, CAND_SILVER, CAND_GOLD}) {
        EXPECT_EQ(CHECK_CANDIDATE_BB[k][kind][c], reachable_checks(kind, k, c)) << kind << " " << int(k) << " " << c;
        step_pieces |= CHECK_CANDIDATE_BB[k][kind][c];
      }
      // The lance's entry is wider than its checks: it holds the adjacent files' lance rays whenever the
      // king stands in the zone, promoting or not.
      const Bitboard lance = CHECK_CANDIDATE_BB[k][CAND_LANCE][c];
      EXPECT_EQ(reachable_checks(CAND_LANCE, k, c).and_not(lance), ZERO_BB) << int(k) << " " << c;
      EXPECT_FALSE(lance.test(k));
      EXPECT_EQ(CHECK_CANDIDATE_BB[k][CAND_STEP_PIECES][c], step_pieces);
      for (int unused = 6; unused <= 9; ++unused)
        EXPECT_EQ(CHECK_CANDIDATE_BB[k][unused][c], ZERO_BB);
    }
  for (int kind = 0; kind < CHECK_CANDIDATE_KIND_NB; ++kind)
    EXPECT_EQ(CHECK_CANDIDATE_BB[SQ_NB][kind][BLACK] | CHECK_CANDIDATE_BB[SQ_NB][kind][WHITE], ZERO_BB);
}

}  // namespace board_tables_test
}  // namespace
}  // namespace engine
