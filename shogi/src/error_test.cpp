/*
 * Checks the names and messages of the error codes and the text form and equality of MoveError.
 */
#include "shogi/error.hpp"

#include <gtest/gtest.h>

namespace shogi {
namespace {
namespace error_test {

TEST(SfenError, MessagesAndNames) {
  struct Case {
    SfenError error;
    const char* name;
    const char* message;
  };
  // Each row ties an enumerator to both texts, so a table entry out of order in either array fails
  // here.
  const Case cases[] = {
      {SfenError::MissingDataFields, "MissingDataFields", "data fields are missing"},
      {SfenError::IllegalPieceType, "IllegalPieceType", "an illegal piece notation is found"},
      {SfenError::IllegalSideToMove, "IllegalSideToMove", "the side to move needs to be black or white"},
      {SfenError::IllegalMoveCount, "IllegalMoveCount", "an illegal move count notation is found"},
      {SfenError::IllegalMove, "IllegalMove", "an illegal move notation is found"},
      {SfenError::IllegalBoardState, "IllegalBoardState", "an illegal board state notation is found"},
      {SfenError::IllegalHandCount, "IllegalHandCount", "an illegal hand count notation is found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name(c.error), c.name);
    EXPECT_EQ(message(c.error), c.message);
  }
}

// Kinds without text print as the bare name, while Inconsistent adds its text in brackets and
// quotes. Two such errors are equal only if their texts are equal, so comparing the kind alone
// would fail the last check.
TEST(MoveError, TextFormQuotesTheTextOfInconsistent) {
  EXPECT_EQ(to_string(MoveError{MoveError::Kind::Nifu}), "Nifu");
  EXPECT_EQ(to_string(MoveError{MoveError::Kind::EnemysTurn}), "EnemysTurn");
  EXPECT_EQ(to_string(MoveError::inconsistent("No piece found")), "Inconsistent(\"No piece found\")");
  EXPECT_EQ(MoveError::inconsistent("a"), MoveError::inconsistent("a"));
  EXPECT_NE(MoveError::inconsistent("a"), MoveError::inconsistent("b"));
}

}  // namespace error_test
}  // namespace
}  // namespace shogi
