/*
 * Checks the text form of moves in both directions and the way from a played MoveRecord back to
 * its Move. Only syntax is under test: no board is set up, so a king drop or a move that stays on
 * its square counts as readable. Squares given as raw numbers are (file - 1) * 9 + rank with rank
 * a as 0, so 7g is 6 * 9 + 6 = 60.
 */
#include "shogi/moves.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace shogi {
namespace {
namespace moves_test {

using test_support::sq;

TEST(MoveFromUsi, ReadsGoodTextsAndWritesThemBack) {
  struct Case {
    const char* text;
    Move move;
    // Equals text except for P*5e+, whose plus is lost in reading and so cannot be written back.
    const char* written;
  };
  const Case cases[] = {
      {"7g7f", Move::normal(Square{60}, Square{59}, false), "7g7f"},
      {"7g7f+", Move::normal(Square{60}, Square{59}, true), "7g7f+"},
      {"8h2b+", Move::normal(Square{70}, Square{10}, true), "8h2b+"},
      {"1a9i", Move::normal(Square{0}, Square{80}, false), "1a9i"},
      {"7g7g", Move::normal(Square{60}, Square{60}, false), "7g7g"},
      {"P*5e", Move::drop(Square{40}, PieceType::Pawn), "P*5e"},
      {"P*5e+", Move::drop(Square{40}, PieceType::Pawn), "P*5e"},
      {"R*1a", Move::drop(Square{0}, PieceType::Rook), "R*1a"},
      {"K*5e", Move::drop(Square{40}, PieceType::King), "K*5e"},
  };
  for (const Case& c : cases) {
    const auto move = Move::from_usi(c.text);
    // Ends the test on a refused text, since the next lines dereference the optional.
    ASSERT_TRUE(move) << c.text;
    EXPECT_EQ(*move, c.move) << c.text;
    EXPECT_EQ(move->to_usi(), c.written) << c.text;
  }
}

TEST(MoveFromUsi, RefusesBadTexts) {
  // Lengths count bytes, not characters: 7g followed by a two-byte letter has the four bytes of a
  // plain move, passes the length check and is stopped by the ASCII check.
  const char* refused[] = {
      "",
      "7g7",
      "7g7f=",
      "7g7f++",
      "0a1b",
      "7G7F",
      "7j7f",
      "7g0f",
      "p*5e",
      "X*5e",
      "P-5e",
      "+P*5e",
      "P*5",
      "P*0e",
      "P*5j",
      "*P5e",
      "-7g7f",
      " 7g7f",
      "7g7f ",
      "7g 7f",
      "P*5e-",
      "\xe2\x98\x85\x37g",  // "★7g": the 7 written \x37, since \x85 would take a 7 that follows it
      "7g\xc3\xa9",
      "\xef\xbc\x97g7f",
      "7g7f\x80",
  };
  for (const char* text : refused)
    EXPECT_EQ(Move::from_usi(text), std::nullopt) << text;
}

TEST(Move, AccessorsAndDestination) {
  const Move normal = Move::normal(sq("2g"), sq("2f"), false);
  const Move drop = Move::drop(sq("5e"), PieceType::Silver);
  ASSERT_NE(normal.as_normal(), nullptr);
  EXPECT_EQ(normal.as_drop(), nullptr);
  EXPECT_EQ(normal.to(), sq("2f"));
  ASSERT_NE(drop.as_drop(), nullptr);
  EXPECT_EQ(drop.as_drop()->piece_type, PieceType::Silver);
  EXPECT_EQ(drop.to(), sq("5e"));
  EXPECT_EQ(drop.to_usi(), "S*5e");
  EXPECT_NE(normal, drop);
}

TEST(MoveRecord, GivesBackTheMoveItWasMadeBy) {
  const MoveRecord capture(MoveRecord::Normal{sq("8h"), sq("2b"), Piece{PieceType::ProBishop, Color::Black},
                                              Piece{PieceType::Bishop, Color::White}, true});
  EXPECT_EQ(capture.to_move(), Move::normal(sq("8h"), sq("2b"), true));
  EXPECT_EQ(capture.to_usi(), "8h2b+");
  // A drop by White is also expected with a capital P: the letter gives the kind and does not tell
  // the side.
  const MoveRecord drop(MoveRecord::Drop{sq("5e"), Piece{PieceType::Pawn, Color::White}});
  EXPECT_EQ(drop.to_move(), Move::drop(sq("5e"), PieceType::Pawn));
  EXPECT_EQ(drop.to_usi(), "P*5e");
}

}  // namespace moves_test
}  // namespace
}  // namespace shogi
