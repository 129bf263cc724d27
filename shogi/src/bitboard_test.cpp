/*
 * Checks the bitboard type first and then the attack tables behind it. Hand-written square sets
 * cover named cases, while walk, which follows rays step by step without tables, supplies the
 * expected answer for sliders on random boards. The tables are already filled at start-up, so no
 * test has to build them. Squares are written as file digit and rank letter, and their index is
 * file times nine plus rank, both counted from 0, which makes 5e square 40.
 */
#include "shogi/bitboard.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tables.hpp"
#include "test_support.hpp"

namespace shogi {
namespace {
namespace bitboard_test {

using test_support::sq;

using bitboard::attacks;
using bitboard::internal::tables;

Bitboard set_of(std::initializer_list<const char*> squares) {
  Bitboard set;
  for (const char* text : squares)
    set |= Bitboard::from_square(sq(text));
  return set;
}

// The squares a slider reaches by walking its rays one square at a time: the oracle for the tables.
Bitboard walk(Square from, Bitboard occupied, std::initializer_list<std::pair<int, int>> directions) {
  Bitboard reach;
  for (auto [df, dr] : directions) {
    int file = from.file() + df;
    int rank = from.rank() + dr;
    while (file >= 0 && file < 9 && rank >= 0 && rank < 9) {
      const Square square{static_cast<std::uint8_t>(file * 9 + rank)};
      reach |= Bitboard::from_square(square);
      // The blocking square is added before the stop, so it belongs to the reach whatever piece
      // stands there.
      if (occupied.contains(square)) break;
      file += df;
      rank += dr;
    }
  }
  return reach;
}

// The first word has room for seven files of nine, squares 0 to 62. Square 63 starts again at bit
// 0 of the second word, so square 80 is bit 17. An index of 81 sets nothing, and a complement
// stays within the 81 squares.
TEST(Bitboard, WordsHoldFilesOneToSevenThenEightAndNine) {
  EXPECT_EQ(Bitboard::from_square(Square{0}), Bitboard(1, 0));
  EXPECT_EQ(Bitboard::from_square(Square{62}), Bitboard(std::uint64_t{1} << 62, 0));
  EXPECT_EQ(Bitboard::from_square(Square{63}), Bitboard(0, 1));
  EXPECT_EQ(Bitboard::from_square(Square{80}), Bitboard(0, std::uint64_t{1} << 17));
  EXPECT_TRUE(Bitboard::from_square(Square{81}).is_empty());
  EXPECT_EQ(Bitboard::all().count(), 81);
  EXPECT_EQ((~Bitboard()).count(), 81);
  EXPECT_TRUE((~Bitboard::all()).is_empty());
}

// The squares are given out of order; 7i and 8a are 62 and 63, the last square of one word and the
// first of the next.
TEST(Bitboard, IteratesInAscendingSquareOrderAcrossBothWords) {
  const Bitboard set = set_of({"9i", "1a", "7i", "8a", "5e"});
  std::vector<int> squares;
  for (Square square : set)
    squares.push_back(square.inner);
  EXPECT_EQ(squares, (std::vector<int>{0, 40, 62, 63, 80}));
  EXPECT_EQ(set.count(), 5);
  Bitboard toggled = set;
  toggled.toggle(sq("5e"));
  EXPECT_FALSE(toggled.contains(sq("5e")));
  toggled.toggle(sq("5e"));
  EXPECT_EQ(toggled, set);
}

TEST(BitboardDeathTest, BitAboveTheLastSquareStopsTheProcess) {
  // Bit 20 of the second word would be square 83, past the last square, 80.
  const Bitboard broken(0, std::uint64_t{1} << 20);
  EXPECT_DEATH(static_cast<void>(broken.first()), "");
}

// A mask leaves out the far end of each ray, so a rook has 7 + 7 squares in a corner, 6 + 7 on an
// edge and 6 + 6 inside.
TEST(AttackTables, SliderBlocksHaveTheirSizes) {
  EXPECT_EQ(tables.rook_offsets[0], 0u);
  EXPECT_EQ(tables.rook_masks[0].count(), 14);
  EXPECT_EQ(tables.rook_masks[sq("5e").inner].count(), 12);
  EXPECT_EQ(tables.rook_masks[sq("5a").inner].count(), 13);
  EXPECT_EQ(tables.bishop_masks[sq("5e").inner].count(), 12);
  // The last offset plus the last block is the number of entries used: 4 corners of 16384, 28 edge
  // squares of 8192 and 49 inner squares of 4096 give 495616.
  EXPECT_EQ(tables.rook_offsets[80] + (std::uint64_t{1} << tables.rook_masks[80].count()), 495616u);
  EXPECT_EQ(tables.bishop_offsets[80] + (std::uint64_t{1} << tables.bishop_masks[80].count()), 20224u);
  EXPECT_EQ(attacks(PieceType::Rook, Color::Black, Square{0}, Bitboard()).count(), 16);
}

TEST(AttackTables, SlidersMatchARayWalkUnderRandomOccupancies) {
  std::mt19937_64 random(20261215);
  for (int round = 0; round < 200; ++round) {
    // Sparse and dense boards alike.
    const std::uint64_t density = random();
    const Bitboard occupied =
        Bitboard(random() & density, random() & density & ((std::uint64_t{1} << 18) - 1)) & Bitboard::all();
    for (std::uint8_t s = 0; s < Square::COUNT; ++s) {
      const Square square{s};
      const Bitboard rook = walk(square, occupied, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}});
      const Bitboard bishop = walk(square, occupied, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}});
      ASSERT_EQ(attacks(PieceType::Rook, Color::Black, square, occupied), rook) << int{s};
      ASSERT_EQ(attacks(PieceType::Bishop, Color::White, square, occupied), bishop) << int{s};
      ASSERT_EQ(attacks(PieceType::Lance, Color::Black, square, occupied), walk(square, occupied, {{0, -1}}));
      ASSERT_EQ(attacks(PieceType::Lance, Color::White, square, occupied), walk(square, occupied, {{0, 1}}));
      const Bitboard king = attacks(PieceType::King, Color::Black, square, occupied);
      ASSERT_EQ(attacks(PieceType::ProRook, Color::Black, square, occupied), rook | king);
      ASSERT_EQ(attacks(PieceType::ProBishop, Color::Black, square, occupied), bishop | king);
    }
  }
}

// Files seven and eight lie in different words, so the ray must stop correctly across that border.
// From 8e the piece on 7e hides the one on 6e; from 7e the piece on 8e hides the one on 9e. The
// rank mask drops the squares along the file.
TEST(AttackTables, RookOnFileEightStopsAtTheFirstPieceInFileSeven) {
  const Bitboard occupied = set_of({"6e", "7e"});
  EXPECT_EQ(attacks(PieceType::Rook, Color::Black, sq("8e"), occupied) & bitboard::rank_mask(4),
            set_of({"9e", "7e"}));
  const Bitboard from_seven = attacks(PieceType::Rook, Color::Black, sq("7e"), set_of({"9e", "8e"}));
  EXPECT_EQ(from_seven & bitboard::rank_mask(4), set_of({"8e", "6e", "5e", "4e", "3e", "2e", "1e"}));
}

// Black moves towards rank a and White towards rank i. On 1c a knight has one target, since the
// other would fall off the board beyond file 1.
TEST(AttackTables, StepPieces) {
  EXPECT_EQ(attacks(PieceType::Pawn, Color::Black, sq("5e"), Bitboard()), set_of({"5d"}));
  EXPECT_EQ(attacks(PieceType::Pawn, Color::White, sq("5e"), Bitboard()), set_of({"5f"}));
  EXPECT_EQ(attacks(PieceType::Knight, Color::Black, sq("5e"), Bitboard()), set_of({"4c", "6c"}));
  EXPECT_EQ(attacks(PieceType::Knight, Color::White, sq("5e"), Bitboard()), set_of({"4g", "6g"}));
  EXPECT_EQ(attacks(PieceType::Silver, Color::Black, sq("5e"), Bitboard()),
            set_of({"4d", "5d", "6d", "4f", "6f"}));
  EXPECT_EQ(attacks(PieceType::Gold, Color::White, sq("5e"), Bitboard()),
            set_of({"4f", "5f", "6f", "4e", "6e", "5d"}));
  EXPECT_EQ(attacks(PieceType::King, Color::Black, sq("1a"), Bitboard()), set_of({"1b", "2a", "2b"}));
  EXPECT_EQ(attacks(PieceType::Knight, Color::Black, sq("1c"), Bitboard()), set_of({"2a"}));
}

// A knight jumps two ranks, so its last two ranks are both dead ends, where a pawn or lance has
// one.
TEST(AttackTables, PiecesOnTheirLastRanksReachNothing) {
  for (std::uint8_t file = 0; file < 9; ++file) {
    const Square black_far = *Square::from_file_rank(file, 0);
    const Square black_second = *Square::from_file_rank(file, 1);
    const Square white_far = *Square::from_file_rank(file, 8);
    const Square white_second = *Square::from_file_rank(file, 7);
    EXPECT_TRUE(attacks(PieceType::Pawn, Color::Black, black_far, Bitboard()).is_empty());
    EXPECT_TRUE(attacks(PieceType::Lance, Color::Black, black_far, Bitboard()).is_empty());
    EXPECT_TRUE(attacks(PieceType::Knight, Color::Black, black_far, Bitboard()).is_empty());
    EXPECT_TRUE(attacks(PieceType::Knight, Color::Black, black_second, Bitboard()).is_empty());
    EXPECT_TRUE(attacks(PieceType::Pawn, Color::White, white_far, Bitboard()).is_empty());
    EXPECT_TRUE(attacks(PieceType::Lance, Color::White, white_far, Bitboard()).is_empty());
    EXPECT_TRUE(attacks(PieceType::Knight, Color::White, white_far, Bitboard()).is_empty());
    EXPECT_TRUE(attacks(PieceType::Knight, Color::White, white_second, Bitboard()).is_empty());
  }
}

TEST(AttackTables, GoldAndThePromotedMinorsMoveAlike) {
  for (Color color : ALL_COLORS) {
    for (std::uint8_t s = 0; s < Square::COUNT; ++s) {
      const Bitboard gold = attacks(PieceType::Gold, color, Square{s}, Bitboard());
      for (PieceType kind :
           {PieceType::ProSilver, PieceType::ProKnight, PieceType::ProLance, PieceType::ProPawn}) {
        ASSERT_EQ(attacks(kind, color, Square{s}, Bitboard()), gold);
      }
    }
  }
  // Exclusive or with the plain rook leaves what promotion adds: the four diagonal steps.
  const Bitboard rook = attacks(PieceType::Rook, Color::Black, sq("5e"), Bitboard());
  EXPECT_EQ(attacks(PieceType::ProRook, Color::Black, sq("5e"), Bitboard()) ^ rook,
            set_of({"4d", "6d", "4f", "6f"}));
}

// Neither end is included, so neighbours give an empty set. So do a square paired with itself and
// squares sharing no rank, file or diagonal: 1a and 9h are eight files but seven ranks apart.
TEST(AttackTables, BetweenHoldsTheSquaresStrictlyBetween) {
  EXPECT_EQ(bitboard::between(sq("5e"), sq("5a")), set_of({"5b", "5c", "5d"}));
  EXPECT_EQ(bitboard::between(sq("9a"), sq("1i")), set_of({"8b", "7c", "6d", "5e", "4f", "3g", "2h"}));
  EXPECT_EQ(bitboard::between(sq("2e"), sq("8e")), set_of({"3e", "4e", "5e", "6e", "7e"}));
  EXPECT_TRUE(bitboard::between(sq("5e"), sq("5d")).is_empty());
  EXPECT_TRUE(bitboard::between(sq("5e"), sq("4d")).is_empty());
  EXPECT_TRUE(bitboard::between(sq("5e"), sq("5e")).is_empty());
  EXPECT_TRUE(bitboard::between(sq("5e"), sq("4c")).is_empty());
  EXPECT_TRUE(bitboard::between(sq("1a"), sq("9h")).is_empty());
}

// 81 is the first index past the board and 255 the largest a byte holds; both must be turned away
// before they index a table.
TEST(AttackTables, SquareBeyondTheBoardReachesNothing) {
  EXPECT_TRUE(attacks(PieceType::Rook, Color::Black, Square{81}, Bitboard()).is_empty());
  EXPECT_TRUE(attacks(PieceType::King, Color::White, Square{255}, Bitboard()).is_empty());
  EXPECT_TRUE(bitboard::between(Square{200}, Square{0}).is_empty());
}

}  // namespace bitboard_test
}  // namespace
}  // namespace shogi
