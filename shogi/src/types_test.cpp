/*
 * Checks the board's basic values: colours, piece kinds, squares and pieces, mainly through their
 * SFEN text and their promotion rules. Expected values are written out as literals, so a reordered
 * enum or text table shows up as a mismatch. Refused input is tested beside accepted input, and
 * refusal means nullopt.
 */
#include "shogi/types.hpp"

#include <gtest/gtest.h>

namespace shogi {
namespace {
namespace types_test {

TEST(Color, FlipGivesTheOtherSide) {
  EXPECT_EQ(flip(Color::Black), Color::White);
  EXPECT_EQ(flip(Color::White), Color::Black);
  EXPECT_EQ(name(Color::White), "White");
}

// The loop checks only kinds that promote, so it would pass if none did; the count of six rules
// that out. King and Gold have no promoted form, and a promoted kind doesn't promote again.
TEST(PieceType, PromotionAndUnpromotionAreInverseOnTheSixPromotableKinds) {
  int promotable = 0;
  for (PieceType kind : ALL_PIECE_TYPES) {
    if (auto promoted = promote(kind)) {
      ++promotable;
      EXPECT_TRUE(is_promoted(*promoted));
      EXPECT_EQ(unpromote(*promoted), kind);
      EXPECT_EQ(promote(*promoted), std::nullopt) << name(kind);
    }
  }
  EXPECT_EQ(promotable, 6);
  EXPECT_EQ(promote(PieceType::Gold), std::nullopt);
  EXPECT_EQ(promote(PieceType::King), std::nullopt);
  EXPECT_EQ(promote(PieceType::ProPawn), std::nullopt);
  EXPECT_EQ(unpromote(PieceType::ProSilver), PieceType::Silver);
  EXPECT_EQ(unpromote(PieceType::Silver), std::nullopt);
}

// Pins the numbering as well as the texts, since the library's tables are looked up by that
// number.
TEST(PieceType, TextsAndNamesFollowTheKindOrder) {
  const char* texts[] = {"k", "r", "b", "g", "s", "n", "l", "p", "+r", "+b", "+s", "+n", "+l", "+p"};
  const char* names[] = {"King", "Rook",    "Bishop",    "Gold",      "Silver",    "Knight",   "Lance",
                         "Pawn", "ProRook", "ProBishop", "ProSilver", "ProKnight", "ProLance", "ProPawn"};
  for (std::size_t i = 0; i < PIECE_TYPE_COUNT; ++i) {
    EXPECT_EQ(index(ALL_PIECE_TYPES[i]), i);
    EXPECT_EQ(to_sfen(ALL_PIECE_TYPES[i]), texts[i]);
    EXPECT_EQ(name(ALL_PIECE_TYPES[i]), names[i]);
  }
}

TEST(PieceType, FromSfenReadsEitherCaseAndNeverAPromotedKind) {
  EXPECT_EQ(piece_type_from_sfen('k'), PieceType::King);
  EXPECT_EQ(piece_type_from_sfen('P'), PieceType::Pawn);
  EXPECT_EQ(piece_type_from_sfen('n'), PieceType::Knight);
  EXPECT_EQ(piece_type_from_sfen('+'), std::nullopt);
  EXPECT_EQ(piece_type_from_sfen('x'), std::nullopt);
  // A zero character is refused like any other unknown letter.
  EXPECT_EQ(piece_type_from_sfen('\0'), std::nullopt);
}

// The index is file * 9 + rank, both from zero: "7g" is 6 * 9 + 6 = 60, and "5e" is 4 * 9 + 4 =
// 40. Each case is read and written back.
TEST(Square, IndexRunsDownEachFile) {
  struct Case {
    const char* text;
    std::uint8_t inner;
  };
  for (const Case& c : {Case{"1a", 0}, Case{"1i", 8}, Case{"2a", 9}, Case{"5e", 40}, Case{"7f", 59},
                        Case{"7g", 60}, Case{"9i", 80}}) {
    const auto square = Square::from_sfen(c.text);
    ASSERT_TRUE(square) << c.text;
    EXPECT_EQ(square->inner, c.inner) << c.text;
    EXPECT_EQ(Square{c.inner}.to_sfen(), c.text);
  }
  EXPECT_EQ(Square::from_file_rank(4, 4), Square{40});
  // File and rank each run from 0 to 8, so 9 is refused in either place.
  EXPECT_EQ(Square::from_file_rank(9, 0), std::nullopt);
  EXPECT_EQ(Square::from_file_rank(0, 9), std::nullopt);
  EXPECT_EQ(Square{59}.file(), 6);
  EXPECT_EQ(Square{59}.rank(), 5);
}

// Covers wrong lengths, a file of 0, a rank past i, an upper-case rank and swapped characters.
TEST(Square, FromSfenRefusesEverythingButDigitAndLetter) {
  for (const char* text : {"", "5", "5e5", "0a", "5j", "5E", "a5", "+5"}) {
    EXPECT_EQ(Square::from_sfen(text), std::nullopt) << text;
  }
}

TEST(Square, FromIndexRefusesAnIndexBeyondTheBoard) {
  EXPECT_EQ(Square::from_index(0), Square{0});
  EXPECT_EQ(Square::from_index(80), Square{80});
  EXPECT_EQ(Square::from_index(81), std::nullopt);
  EXPECT_EQ(Square::from_index(255), std::nullopt);
  // Building a Square directly skips the range check that from_index makes, so is_valid has to
  // tell.
  EXPECT_FALSE(Square{81}.is_valid());
}

// White counts ranks from the other end: rank c is 2 for Black and 8 - 2 = 6 for White. The zone
// is the first three relative ranks, so 7d, at 3, is just outside for Black.
TEST(Square, RelativeRankAndPromotionZone) {
  const Square c7 = *Square::from_sfen("7c");
  const Square g7 = *Square::from_sfen("7g");
  EXPECT_EQ(c7.relative_rank(Color::Black), 2);
  EXPECT_EQ(c7.relative_rank(Color::White), 6);
  EXPECT_TRUE(c7.in_promotion_zone(Color::Black));
  EXPECT_FALSE(c7.in_promotion_zone(Color::White));
  EXPECT_TRUE(g7.in_promotion_zone(Color::White));
  EXPECT_FALSE(Square::from_sfen("7d")->in_promotion_zone(Color::Black));
}

TEST(Piece, TextIsUpperCaseForBlack) {
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((Piece{PieceType::Pawn, Color::Black}.to_sfen()), "P");
  EXPECT_EQ((Piece{PieceType::ProPawn, Color::White}.to_sfen()), "+p");
  EXPECT_EQ((Piece{PieceType::ProRook, Color::Black}.to_sfen()), "+R");
  EXPECT_EQ((Piece{PieceType::ProRook, Color::White}.to_sfen()), "+r");
}

TEST(Piece, FromSfenTakesTheColourFromTheCase) {
  EXPECT_EQ(Piece::from_sfen('G'), (Piece{PieceType::Gold, Color::Black}));
  EXPECT_EQ(Piece::from_sfen('g'), (Piece{PieceType::Gold, Color::White}));
  EXPECT_EQ(Piece::from_sfen('x'), std::nullopt);
  EXPECT_EQ(Piece::from_sfen('+'), std::nullopt);
}

// Promotion keeps the colour and flipping keeps the kind.
TEST(Piece, PromoteUnpromoteAndFlipKeepOrSwapTheColour) {
  const Piece pawn{PieceType::Pawn, Color::White};
  EXPECT_EQ(pawn.promote(), (Piece{PieceType::ProPawn, Color::White}));
  EXPECT_EQ(pawn.unpromote(), std::nullopt);
  EXPECT_EQ(pawn.promote()->unpromote(), pawn);
  EXPECT_EQ(pawn.flip(), (Piece{PieceType::Pawn, Color::Black}));
  EXPECT_EQ((Piece{PieceType::Gold, Color::Black}.promote()), std::nullopt);
}

}  // namespace types_test
}  // namespace
}  // namespace shogi
