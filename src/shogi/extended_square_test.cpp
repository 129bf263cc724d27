/*
 * Checks the debug texts of the cell, hand and box alternatives, and that equality looks at both
 * the alternative held and its payload.
 */
#include "src/shogi/extended_square.hpp"

#include <gtest/gtest.h>

namespace tavum::shogi {
namespace {

TEST(ExtendedSquareTest, DebugTextNamesTheVariantAndItsPayload) {
  EXPECT_EQ(debug_text(::shogi::Square{40}), "Square(Square { inner: 40 })");
  EXPECT_EQ(debug_text(HandSquare{::shogi::Color::White, HandPieceType::Bishop}), "Hand(White, Bishop)");
  EXPECT_EQ(debug_text(BoxSquare{BasicPieceType::King}), "Box(King)");
  // The two piece enums are formatted directly here, since debug_text relies on their formatters.
  EXPECT_EQ(fmt::format("{} {}", HandPieceType::Pawn, BasicPieceType::Rook), "Pawn Rook");
}

TEST(ExtendedSquareTest, ComparesByValue) {
  EXPECT_EQ(ExtendedSquare(HandSquare{::shogi::Color::Black, HandPieceType::Pawn}),
            ExtendedSquare(HandSquare{::shogi::Color::Black, HandPieceType::Pawn}));
  EXPECT_NE(ExtendedSquare(HandSquare{::shogi::Color::Black, HandPieceType::Pawn}),
            ExtendedSquare(HandSquare{::shogi::Color::White, HandPieceType::Pawn}));
  // The piece is the same on both sides, so only the alternative held makes them differ.
  EXPECT_NE(ExtendedSquare(BoxSquare{BasicPieceType::Pawn}),
            ExtendedSquare(HandSquare{::shogi::Color::Black, HandPieceType::Pawn}));
}

}  // namespace
}  // namespace tavum::shogi
