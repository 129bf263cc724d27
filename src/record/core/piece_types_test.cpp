/*
 * Checks the piece kind conversions in both directions. A table gives the expected hand and
 * unpromoted kind of each rules kind, and two loops then take every member of both subsets to the
 * rules library and back. Names are compared along the way, because a round trip alone would also
 * succeed with two wrong but matching conversions.
 */
#include "src/record/core/piece_types.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "src/record/core/rules.hpp"

namespace tavum::shogi {
namespace {
namespace piece_types_test {

using rules::PieceType;

// One rules kind with both expected results; `hand` is empty where the kind cannot be held in
// hand.
struct PieceTypeCase {
  PieceType piece_type;
  std::optional<HandPieceType> hand;
  BasicPieceType basic;
};

const PieceTypeCase kPieceTypeCases[] = {
    {PieceType::King, std::nullopt, BasicPieceType::King},
    {PieceType::Rook, HandPieceType::Rook, BasicPieceType::Rook},
    {PieceType::Bishop, HandPieceType::Bishop, BasicPieceType::Bishop},
    {PieceType::Gold, HandPieceType::Gold, BasicPieceType::Gold},
    {PieceType::Silver, HandPieceType::Silver, BasicPieceType::Silver},
    {PieceType::Knight, HandPieceType::Knight, BasicPieceType::Knight},
    {PieceType::Lance, HandPieceType::Lance, BasicPieceType::Lance},
    {PieceType::Pawn, HandPieceType::Pawn, BasicPieceType::Pawn},
    {PieceType::ProRook, std::nullopt, BasicPieceType::Rook},
    {PieceType::ProBishop, std::nullopt, BasicPieceType::Bishop},
    {PieceType::ProSilver, std::nullopt, BasicPieceType::Silver},
    {PieceType::ProKnight, std::nullopt, BasicPieceType::Knight},
    {PieceType::ProLance, std::nullopt, BasicPieceType::Lance},
    {PieceType::ProPawn, std::nullopt, BasicPieceType::Pawn},
};

// The trace adds the kind's name to a failure, which would otherwise show only the loop's line.
TEST(PieceTypesTest, ConvertFromEveryPieceType) {
  for (const PieceTypeCase& c : kPieceTypeCases) {
    SCOPED_TRACE(rules::name(c.piece_type));
    EXPECT_EQ(hand_piece_type_from(c.piece_type), c.hand);
    EXPECT_EQ(basic_piece_type_from(c.piece_type), c.basic);
  }
}

TEST(PieceTypesTest, ConvertBackToTheSameNamedKind) {
  for (HandPieceType kind : kHandPieceTypes) {
    const PieceType piece_type = to_piece_type(kind);
    EXPECT_EQ(rules::name(piece_type), hand_piece_type_name(kind));
    EXPECT_EQ(hand_piece_type_from(piece_type), kind);
  }
  // The same round trip for the larger subset, which adds King.
  for (BasicPieceType kind : kBasicPieceTypes) {
    const PieceType piece_type = to_piece_type(kind);
    EXPECT_EQ(rules::name(piece_type), basic_piece_type_name(kind));
    EXPECT_EQ(basic_piece_type_from(piece_type), kind);
  }
  EXPECT_EQ(to_piece_type(HandPieceType::Rook), PieceType::Rook);
  // Pins the numbers the mirror arithmetic relies on: Rook is 7 - 6 = 1 and King is 7 - 7 = 0. A
  // shifted order in the rules library shows up here directly.
  EXPECT_EQ(rules::index(to_piece_type(HandPieceType::Rook)), 1u);
  EXPECT_EQ(rules::index(to_piece_type(BasicPieceType::King)), 0u);
}

}  // namespace piece_types_test
}  // namespace
}  // namespace tavum::shogi
