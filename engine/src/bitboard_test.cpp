/*
 * Checks the bitboard type and its attack, ray and between lookups against hand-written constants
 * and against slow walks over the board. Squares are numbered file * 9 + rank, so files 1 to 7
 * fill the first 63 bits of the low word and files 8 and 9 start again at bit 0 of the high word;
 * many cases sit on that seam. The expected sets come either from the shared reference helpers or
 * from loops that step by file and rank here, so they do not depend on the tables under test. The
 * tests share no state, and the random ones use fixed seeds, so a failing occupancy comes up again
 * on the next run.
 */
#include "bitboard.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "test_support.hpp"

namespace engine {
namespace {
namespace bitboard_test {

using testing::random_occupancy;
using testing::reference_attacks;
using testing::square_set;

class EngineBitboard : public ::testing::Test {};

constexpr Piece ALL_KINDS[] = {PAWN, LANCE,    KNIGHT,    SILVER,     BISHOP,     ROOK,  GOLD,
                               KING, PRO_PAWN, PRO_LANCE, PRO_KNIGHT, PRO_SILVER, HORSE, DRAGON};

TEST_F(EngineBitboard, ConstantSets) {
  EXPECT_EQ(ALL_BB, Bitboard(0x7fffffffffffffffULL, 0x3ffffULL));
  EXPECT_EQ(ALL_BB.pop_count(), 81);
  EXPECT_EQ(FILE_BB[FILE_1], Bitboard(0x1ff, 0));
  // File 7 is squares 54 to 62, the last nine used bits of the low word; bit 63 stays clear. File
  // 8 begins at square 63, which is bit 0 of the high word.
  EXPECT_EQ(FILE_BB[FILE_7], Bitboard(0x1ffULL << 54, 0));
  EXPECT_EQ(FILE_BB[FILE_8], Bitboard(0, 0x1ff));
  EXPECT_EQ(FILE_BB[FILE_9], Bitboard(0, 0x1ffULL << 9));
  EXPECT_EQ(RANK_BB[RANK_1], Bitboard(0x40201008040201ULL, 0x201));
  EXPECT_EQ(RANK9_BB, Bitboard(0x4020100804020100ULL, 0x20100));
  // Black promotes on ranks 1 to 3, the low three bits of each nine-bit file (0x7); White on ranks
  // 7 to 9, the high three (0x1c0).
  EXPECT_EQ(PROMOTION_ZONE_BB[BLACK], Bitboard(0x1c0e070381c0e07ULL, 0xe07));
  EXPECT_EQ(PROMOTION_ZONE_BB[WHITE], Bitboard(0x70381c0e070381c0ULL, 0x381c0));
  // The set is strictly ahead of the given rank, so it is empty on a side's last rank and leaves
  // out the rank itself, as the rank 9 case below shows.
  EXPECT_EQ(FORWARD_RANKS_BB[BLACK][RANK_1], ZERO_BB);
  EXPECT_EQ(FORWARD_RANKS_BB[WHITE][RANK_9], ZERO_BB);
  EXPECT_EQ(FORWARD_RANKS_BB[BLACK][RANK_9], ALL_BB ^ RANK9_BB);
  Bitboard files, ranks;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(FILE_BB[i].pop_count(), 9);
    EXPECT_EQ(RANK_BB[i].pop_count(), 9);
    files |= FILE_BB[i];
    ranks |= RANK_BB[i];
  }
  // Nine sets of nine squares that together cover all 81 cannot overlap, so the counts and the
  // unions together prove that files, and likewise ranks, partition the board.
  EXPECT_EQ(files, ALL_BB);
  EXPECT_EQ(ranks, ALL_BB);
}

TEST_F(EngineBitboard, GuardedSquaresAndSteps) {
  // The low byte of a guarded code is the plain square number (0x00 for 0, 0x50 for 80); the bits
  // above it let a step off the board be noticed.
  EXPECT_EQ(guarded_square(0), 0x8400100u);
  EXPECT_EQ(guarded_square(80), 0x21150u);
  // Listed in Direction order. The low byte of each step is the change in square number: 0xf6 is
  // -10 (one file and one rank down), 0xf7 is -9, and the last, 0x0a, is +10. Reordering the
  // directions would break this list and the step tables in the ray tests below.
  const uint32_t steps[DIR_NB] = {0x107bdf6,  0xfffdf7,   0xf83df8,   0x7bfff,
                                  0xfff84001, 0xff07c208, 0xff000209, 0xfef8420a};
  for (int d = 0; d < DIR_NB; ++d)
    EXPECT_EQ(static_cast<uint32_t>(DIRECTION_STEP[d]), steps[d]) << d;
}

TEST_F(EngineBitboard, SquaresAndIteration) {
  for (int s = 0; s < SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    EXPECT_EQ(SQUARE_BB[s], square_set(s));
    EXPECT_EQ(SQUARE_BB[s].lsb(), sq);
    EXPECT_TRUE(SQUARE_BB[s].test(sq));
  }
  // The tables have one row more than the board has squares, and the row for SQ_NB is empty, so a
  // lookup with that square yields no squares.
  EXPECT_FALSE(SQUARE_BB[SQ_NB]);
  // pop visits ascending squares, p[0] first.
  Bitboard b = ALL_BB;
  for (int s = 0; s < SQ_NB; ++s)
    EXPECT_EQ(b.pop(), s);
  EXPECT_FALSE(b);
  // Squares 10 and 60 both lie in the low word; the next case, 69 and 80, has an empty low word,
  // so the search must go on to the high one.
  EXPECT_EQ(least_significant_square_bb(SQUARE_BB[SQ_22] | SQUARE_BB[SQ_77]), SQUARE_BB[SQ_22]);
  EXPECT_EQ(least_significant_square_bb(SQUARE_BB[SQ_87] | SQUARE_BB[SQ_99]), SQUARE_BB[SQ_87]);
  EXPECT_FALSE((SQUARE_BB[SQ_11] | SQUARE_BB[SQ_81]).pop_count() != 2);
  // One square in each word at the same bit position is still two squares.
  EXPECT_TRUE((SQUARE_BB[SQ_11] | SQUARE_BB[SQ_81]).more_than_one());
  EXPECT_FALSE(SQUARE_BB[SQ_81].more_than_one());
  EXPECT_FALSE(ZERO_BB.more_than_one());
}

TEST_F(EngineBitboard, ByteReverseAndWordOperations) {
  const Bitboard b(0x0102030405060708ULL, 0x1112131415161718ULL);
  // All sixteen bytes are reversed as one run, so the two words also change places.
  EXPECT_EQ(b.byte_reverse(), Bitboard(0x1817161514131211ULL, 0x0807060504030201ULL));
  EXPECT_EQ(b.byte_reverse().byte_reverse(), b);
  // The complement stays within the 81 squares; the unused bits of both words must remain clear or
  // comparisons with ALL_BB would fail.
  EXPECT_EQ(~ZERO_BB, ALL_BB);
  EXPECT_EQ(pawn_attacks_bb<BLACK>(RANK_BB[RANK_7]), RANK_BB[RANK_6]);
  EXPECT_EQ(pawn_attacks_bb<WHITE>(RANK_BB[RANK_7]), RANK_BB[RANK_8]);
  // The words are subtracted separately, modulo 2^64: 5 - 1 gives 4 while 7 - 8 wraps to all ones.
  EXPECT_EQ(Bitboard(5, 7).word_sub(Bitboard(1, 8)), Bitboard(4, ~0ULL));
}

TEST_F(EngineBitboard, Bitboard256Operations) {
  const Bitboard a(0x0102030405060708ULL, 0x11), b(0, 0x2200);
  const Bitboard256 v(a, b);
  EXPECT_EQ(v.to_bitboard(), a | b);
  EXPECT_EQ(v.byte_reverse(), Bitboard256(a.byte_reverse(), b.byte_reverse()));
  // 128-bit decrement: the high word borrows only where the low word is zero.
  EXPECT_EQ(v.decrement(), Bitboard256(Bitboard(0x0102030405060707ULL, 0x11), Bitboard(~0ULL, 0x21ff)));
  Bitboard256 lo, hi, a2, b2;
  Bitboard256::unpack(v, Bitboard256(b, a), lo, hi);
  // Within each 128-bit half, lo pairs the low word of the first input with the low word of the
  // second. The matching high words go to hi, so a 128-bit number lies across lo and hi at the
  // same position.
  EXPECT_EQ(lo, Bitboard256(a.p[0], b.p[0], b.p[0], a.p[0]));
  Bitboard256 dlo, dhi;
  Bitboard256::decrement(lo, hi, dlo, dhi);
  Bitboard256::pack(dlo, dhi, a2, b2);
  // Unpack, decrement and pack must give the same result as decrementing each input directly. The
  // inputs hold a zero low word, so the borrow from lo into hi is exercised.
  EXPECT_EQ(a2, v.decrement());
  EXPECT_EQ(b2, Bitboard256(b, a).decrement());
  EXPECT_EQ((v & Bitboard256(b, a)).to_bitboard(), ZERO_BB);
}

TEST_F(EngineBitboard, AttackCountsOn55) {
  struct Count {
    Piece kind;
    int empty, full;
  };
  // On the full board each ray stops at its first square, which still counts as attacked. A lance
  // on 5e thus drops from 4 to 1, and a horse from 16 + 4 to 4 + 4. The square is the centre, so
  // both colours share one count.
  const Count counts[] = {{PAWN, 1, 1},     {LANCE, 4, 1},     {KNIGHT, 2, 2},     {SILVER, 5, 5},
                          {BISHOP, 16, 4},  {ROOK, 16, 4},     {GOLD, 6, 6},       {KING, 8, 8},
                          {PRO_PAWN, 6, 6}, {PRO_LANCE, 6, 6}, {PRO_KNIGHT, 6, 6}, {PRO_SILVER, 6, 6},
                          {HORSE, 20, 8},   {DRAGON, 20, 8}};
  for (const Count& c : counts)
    for (Color color : {BLACK, WHITE}) {
      const Piece pc = make_piece(color, c.kind);
      EXPECT_EQ(effects_from(pc, SQ_55, ZERO_BB).pop_count(), c.empty) << int(pc);
      EXPECT_EQ(effects_from(pc, SQ_55, ALL_BB).pop_count(), c.full) << int(pc);
    }
}

TEST_F(EngineBitboard, EveryPieceFromEverySquareMatchesARayWalk) {
  std::mt19937_64 rng(20261215);
  // The loop includes SQ_NB, one past the last square, so the off-board row is compared too.
  for (int s = 0; s <= SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    for (int trial = 0; trial < 40; ++trial) {
      // The first two trials fix the extremes, no blockers and all blockers; the rest are random.
      const Bitboard occ = trial == 0 ? ZERO_BB : trial == 1 ? ALL_BB : random_occupancy(rng);
      for (int pc = 0; pc < PIECE_NB; ++pc) {
        const Piece piece = static_cast<Piece>(pc);
        ASSERT_EQ(effects_from(piece, sq, occ), reference_attacks(piece, sq, occ)) << pc << " on " << s;
      }
    }
  }
}

TEST_F(EngineBitboard, StepTablesAndTemplates) {
  for (int s = 0; s <= SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    EXPECT_EQ(attacks_bb<B_PAWN>(sq), reference_attacks(B_PAWN, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<W_PAWN>(sq), reference_attacks(W_PAWN, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<B_KNIGHT>(sq), reference_attacks(B_KNIGHT, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<W_KNIGHT>(sq), reference_attacks(W_KNIGHT, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<B_SILVER>(sq), reference_attacks(B_SILVER, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<W_GOLD>(sq), reference_attacks(W_GOLD, sq, ZERO_BB));
    // A promoted pawn moves like a gold, so the gold's walk is the reference here.
    EXPECT_EQ(attacks_bb<B_PRO_PAWN>(sq), reference_attacks(B_GOLD, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<KING>(sq), reference_attacks(B_KING, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<B_LANCE>(sq, ZERO_BB), reference_attacks(B_LANCE, sq, ZERO_BB));
    EXPECT_EQ(attacks_bb<W_LANCE>(sq, ZERO_BB), reference_attacks(W_LANCE, sq, ZERO_BB));
    // With all squares occupied, the horse's diagonal rays end after one square, which together
    // with its orthogonal steps is exactly the king's set.
    EXPECT_EQ(attacks_bb<HORSE>(sq, ALL_BB), KING_EFFECT_BB[s]);
    EXPECT_EQ(attacks_bb<W_DRAGON>(sq, ZERO_BB), reference_attacks(W_DRAGON, sq, ZERO_BB));
    EXPECT_EQ(LANCE_REACH_BB[s][BLACK], reference_attacks(B_LANCE, sq, ZERO_BB));
    EXPECT_EQ(LANCE_REACH_BB[s][WHITE], reference_attacks(W_LANCE, sq, ZERO_BB));
    EXPECT_EQ(BISHOP_REACH_BB[s], reference_attacks(B_BISHOP, sq, ZERO_BB));
    EXPECT_EQ(ROOK_REACH_BB[s], reference_attacks(B_ROOK, sq, ZERO_BB));
  }
  EXPECT_EQ(attacks_bb<B_KNIGHT>(SQ_77), SQUARE_BB[SQ_65] | SQUARE_BB[SQ_85]);
  EXPECT_EQ(attacks_bb<W_KNIGHT>(SQ_77), SQUARE_BB[SQ_69] | SQUARE_BB[SQ_89]);
  // A knight jumps two ranks ahead, so from its side's last two ranks it has no target and the set
  // must be empty rather than wrap into a neighbouring file.
  for (File f = FILE_1; f < FILE_NB; ++f) {
    EXPECT_FALSE(attacks_bb<B_KNIGHT>(make_square(f, RANK_1)));
    EXPECT_FALSE(attacks_bb<B_KNIGHT>(make_square(f, RANK_2)));
    EXPECT_FALSE(attacks_bb<W_KNIGHT>(make_square(f, RANK_8)));
    EXPECT_FALSE(attacks_bb<W_KNIGHT>(make_square(f, RANK_9)));
  }
}

TEST_F(EngineBitboard, VerticalAndWordBoundaryCases) {
  // A Black lance on 1i with only 1a occupied on its file sees squares 0..7.
  Bitboard expected;
  for (int s = 0; s <= 7; ++s)
    expected |= SQUARE_BB[s];
  EXPECT_EQ(attacks_bb<B_LANCE>(SQ_19, SQUARE_BB[SQ_11]), expected);
  // Files 7 and 8 straddle the words: the rook on 7e reaches both.
  const Bitboard rook = attacks_bb<ROOK>(SQ_75, ZERO_BB);
  EXPECT_EQ(rook.pop_count(), 16);
  EXPECT_TRUE(rook.test(SQ_85));
  EXPECT_TRUE(rook.test(SQ_95));
  EXPECT_TRUE(rook.test(SQ_65));
  // The blocker on 8e is itself attacked but hides 9e behind it; the mask drops the rest of the
  // rook's squares.
  EXPECT_EQ(attacks_bb<ROOK>(SQ_75, SQUARE_BB[SQ_85]) & (SQUARE_BB[SQ_85] | SQUARE_BB[SQ_95]),
            SQUARE_BB[SQ_85]);
}

// The slider attacks of every build's implementations agree with the ray walk on all squares and many
// occupancies (the avx2 build checks both its vector and its portable path).
TEST_F(EngineBitboard, SliderImplementationsAgreeWithRayWalk) {
  std::mt19937_64 rng(7);
  for (int s = 0; s <= SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    for (int trial = 0; trial < 400; ++trial) {
      const Bitboard occ = trial == 0 ? ZERO_BB : trial == 1 ? ALL_BB : random_occupancy(rng);
      const Bitboard bishop = reference_attacks(B_BISHOP, sq, occ);
      const Bitboard rook = reference_attacks(B_ROOK, sq, occ);
      // The rank part is cut out of the full rook walk, and what remains is the file part checked
      // below. RANK_BB is indexed only for a square on the board, since the loop also passes
      // SQ_NB.
      const Bitboard rank = rook & (is_ok(sq) ? RANK_BB[rank_of(sq)] : ZERO_BB);
      ASSERT_EQ(portable::bishop_attacks_bb(sq, occ), bishop) << s;
      ASSERT_EQ(portable::rook_rank_attacks_bb(sq, occ), rank) << s;
#if defined(TAVUM_ENGINE_AVX2)
      ASSERT_EQ(avx2::bishop_attacks_bb(sq, occ), bishop) << s;
      ASSERT_EQ(avx2::rook_rank_attacks_bb(sq, occ), rank) << s;
#endif
      ASSERT_EQ(rook_attacks_bb(sq, occ), rook) << s;
      ASSERT_EQ(rook_file_attacks_bb(sq, occ), rook.and_not(rank)) << s;
    }
  }
}

TEST_F(EngineBitboard, RayEffectAlongEveryDirection) {
  // File and rank changes indexed by Direction; the order must match the enumeration, for instance
  // entry 0 is right-up and entry 6 is left.
  const int steps[DIR_NB][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  std::mt19937_64 rng(11);
  for (int s = 0; s < SQ_NB; ++s)
    for (int d = 0; d < DIR_NB; ++d)
      for (int trial = 0; trial < 20; ++trial) {
        const Bitboard occ = trial == 0 ? ZERO_BB : random_occupancy(rng);
        Bitboard expected;
        for (int f = s / 9 + steps[d][0], r = s % 9 + steps[d][1]; testing::on_board(f, r);
             f += steps[d][0], r += steps[d][1]) {
          expected |= SQUARE_BB[f * 9 + r];
          // The square is added before the test, so the first blocker belongs to the ray.
          if (occ.test(testing::square_at(f, r))) break;
        }
        ASSERT_EQ(ray_effect(static_cast<Square>(s), static_cast<Direction>(d), occ), expected)
            << s << " " << d;
      }
  // A ray stopped by a piece on 7g holds 6f and 7g, the same squares as those strictly between 5e
  // and 8h.
  EXPECT_EQ(ray_effect(SQ_55, DIR_DOWN_LEFT, SQUARE_BB[SQ_77]), between_bb(SQ_55, SQ_88));
  EXPECT_EQ(ray_effect(SQ_55, DIR_UP_RIGHT, SQUARE_BB[SQ_33]), between_bb(SQ_55, SQ_22));
}

TEST_F(EngineBitboard, DirectionsAndBetween) {
  const int steps[DIR_NB][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  int pairs_with_squares_between = 0;
  for (int a = 0; a < SQ_NB; ++a) {
    // The extra column for SQ_NB holds zero: no direction, and index 0, which is the empty set.
    EXPECT_EQ(DIRECTION_BETWEEN[a][SQ_NB], 0);
    EXPECT_EQ(BETWEEN_INDEX[a][SQ_NB], 0);
    for (int b = 0; b < SQ_NB; ++b) {
      const Square sa = static_cast<Square>(a), sb = static_cast<Square>(b);
      uint8_t dir = 0;
      Bitboard between;
      for (int d = 0; d < DIR_NB; ++d) {
        Bitboard walked;
        for (int f = a / 9 + steps[d][0], r = a % 9 + steps[d][1]; testing::on_board(f, r);
             f += steps[d][0], r += steps[d][1]) {
          // The walk tests for b before adding the square, so between holds neither end. At most
          // one direction reaches b; when a equals b, or they share no line, dir stays 0 and the
          // set empty.
          if (f * 9 + r == b) {
            dir = static_cast<uint8_t>(1 << d);
            between = walked;
            break;
          }
          walked |= SQUARE_BB[f * 9 + r];
        }
      }
      ASSERT_EQ(direction_between(sa, sb), dir) << a << " " << b;
      ASSERT_EQ(between_bb(sa, sb), between) << a << " " << b;
      // Counting only a < b takes each unordered pair once, as the table does by sharing one entry
      // for both orders.
      if (between && a < b) ++pairs_with_squares_between;
    }
  }
  // Entry 0 is kept for the empty set, hence one less than the table size.
  EXPECT_EQ(pairs_with_squares_between, BETWEEN_BB_NB - 1);
  // Adjacent squares, a square with itself and two squares off any common line all give the empty
  // set. A direction can still exist for the adjacent pair.
  EXPECT_FALSE(between_bb(SQ_55, SQ_56));
  EXPECT_FALSE(between_bb(SQ_55, SQ_55));
  EXPECT_FALSE(between_bb(SQ_55, SQ_67));
  EXPECT_EQ(direction_between(SQ_55, SQ_55), 0);
  EXPECT_EQ(BETWEEN_BB[0], ZERO_BB);
}

TEST_F(EngineBitboard, ReversalMaskLayout) {
  // The rank rays of 5e: DIR_LEFT (to files 6-9) as is, DIR_RIGHT (to files 4-1) byte-reversed.
  const Bitboard left = SQUARE_BB[SQ_65] | SQUARE_BB[SQ_75] | SQUARE_BB[SQ_85] | SQUARE_BB[SQ_95];
  const Bitboard right =
      (SQUARE_BB[SQ_45] | SQUARE_BB[SQ_35] | SQUARE_BB[SQ_25] | SQUARE_BB[SQ_15]).byte_reverse();
  // The low words of both rays come first, then the high words. Reversal puts the squares nearest
  // the rook lowest on the right side too: 4e (square 31) moves from byte 3 to byte 12, and 1e
  // (square 4) from byte 0 to byte 15. Ray squares are nine apart, so no two share a byte and byte
  // order is enough.
  EXPECT_EQ(ROOK_RANK_RAYS[SQ_55], Bitboard256(left.p[0], right.p[0], left.p[1], right.p[1]));
  // Rows 0 to 2 of this table hold the reversed rays toward lower squares, rows 3 to 5 the plain
  // ones; row 1 is right and row 4 left.
  EXPECT_EQ(DIRECTION_RAY_BB[1][SQ_55], right);
  EXPECT_EQ(DIRECTION_RAY_BB[4][SQ_55], left);
  EXPECT_EQ(ROOK_RANK_RAYS[SQ_NB], Bitboard256());
  EXPECT_EQ(BISHOP_RAYS[SQ_NB][0], Bitboard256());
}

TEST_F(EngineBitboard, Text) {
  std::ostringstream os;
  // The board is printed with file 9 on the left and rank 1 on top, so 9a appears in the top left
  // corner and 1i in the bottom right, followed by a blank line.
  os << (SQUARE_BB[SQ_91] | SQUARE_BB[SQ_19]);
  EXPECT_EQ(os.str(),
            " * . . . . . . . .\n"
            " . . . . . . . . .\n"
            " . . . . . . . . .\n"
            " . . . . . . . . .\n"
            " . . . . . . . . .\n"
            " . . . . . . . . .\n"
            " . . . . . . . . .\n"
            " . . . . . . . . .\n"
            " . . . . . . . . *\n"
            "\n");
}

}  // namespace bitboard_test
}  // namespace
}  // namespace engine
