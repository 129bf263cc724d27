/*
 * Checks the repetition verdict, the points needed for an entering-king declaration and the
 * declaration itself on small hand-made positions. Mostly table-driven: a row gives an SFEN, the
 * test builds a position from it, plays moves or picks a rule, and compares the result. In the
 * point-rule tests the rule is assigned first, then update_entering_point() derives the
 * thresholds, and only then is declaration_win() asked, since it depends on both.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "board_test_support.hpp"

namespace engine {
namespace {
namespace repetition_test {

using core_testing::TestPosition;

// The verdict is for the side to move after the last move. In "lose" Black gave check with both
// moves and is to move again, so the perpetual checker loses; in "win" White is to move and was
// the one being checked. In "superior" and "inferior" the board recurs after 6 plies, but the
// mover's hand has gained or lost a pawn.
TEST(Repetition, Sequences) {
  struct Case {
    const char* name;
    std::string_view sfen;
    std::vector<const char*> moves;
    RepetitionState state;
    // Plies back to the earlier occurrence, or -1 where none is expected.
    int distance;
  };
  const Case cases[] = {
      {"draw", core_testing::HIRATE, {"5i5h", "5a5b", "5h5i", "5b5a"}, REPETITION_DRAW, 4},
      {"lose",
       "lnsg1gsnl/1r5b1/ppppppppp/4k4/9/5R3/PPPPPPPPP/1B7/LNSGKGSNL b - 1",
       {"4f5f", "5d4d", "5f4f", "4d5d"},
       REPETITION_LOSE,
       4},
      {"win",
       "lnsg1gsnl/1r5b1/ppppppppp/4k4/9/4R4/PPPPPPPPP/1B7/LNSGKGSNL w - 1",
       {"5d4d", "5f4f", "4d5d", "4f5f"},
       REPETITION_WIN,
       4},
      // White drops a pawn that Black takes; the board comes back with Black a pawn richer.
      {"superior",
       "k8/9/9/9/4R4/9/9/9/8K b p 1",
       {"5e5f", "P*5d", "5f5d", "9a9b", "5d5e", "9b9a"},
       REPETITION_SUPERIOR,
       6},
      {"inferior",
       "k8/9/9/9/4R4/9/9/9/8K w p 1",
       {"P*5d", "5e5d", "9a9b", "5d5f", "9b9a", "5f5e"},
       REPETITION_INFERIOR,
       6},
      {"too few plies", core_testing::HIRATE, {"5i5h", "5a5b"}, REPETITION_NONE, -1},
      // Both kings walk a loop of nine steps: the position recurs after 18 plies, beyond the window.
      {"cycle longer than the window",
       "4k4/9/9/9/9/9/9/9/4K4 b - 1",
       {"5i4i", "5a4a", "4i3i", "4a3a", "3i3h", "3a3b", "3h3g", "3b3c", "3g4g", "3c4c", "4g5g", "4c5c",
        "5g6g", "5c6c", "6g6h", "6c6b", "6h5i", "6b5a"},
       REPETITION_NONE,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPosition t(c.sfen);
    for (const char* m : c.moves)
      t.play(m);
    // is_repetition() writes the distance only when it finds a repetition, so the initial -1 must
    // survive in the REPETITION_NONE rows.
    int distance = -1;
    EXPECT_EQ(t.pos.is_repetition(&distance), c.state);
    EXPECT_EQ(distance, c.distance);
  }
}

TEST(Repetition, NullMoveResetsTheWindow) {
  TestPosition t(core_testing::HIRATE);
  for (const char* m : {"5i5h", "5a5b", "5h5i"})
    t.play(m);
  // The caller supplies the state for the null move. It must outlive the moves played after it,
  // because is_repetition() walks back through the previous pointers.
  StateInfo null_state{};
  t.pos.do_null_move(null_state);
  t.play("5i5h");
  t.play("5b5a");
  t.play("5h5i");
  EXPECT_EQ(t.pos.is_repetition(), REPETITION_NONE);
}

TEST(Repetition, NamesByState) {
  EXPECT_EQ(REPETITION_NAMES[REPETITION_DRAW], "rep_draw");
  EXPECT_EQ(REPETITION_NAMES[REPETITION_INFERIOR], "rep_inf");
}

// White lacks rook and bishop here; in HANDI4 both lances are missing too.
constexpr std::string_view HANDI2 = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
constexpr std::string_view HANDI4 = "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";

// Only the _H rules credit White for missing pieces: 5 points for a rook or bishop, 1 for a lance.
// Under EKR_27_POINT_H that gives 27 - 10 = 17 for HANDI2 and 27 - 12 = 15 for HANDI4, while
// Black's threshold stays at 28.
TEST(EnteringKing, PointsByRuleAndHandicap) {
  struct Case {
    EnteringKingRule rule;
    std::string_view sfen;
    int32_t black;
    int32_t white;
  };
  const Case cases[] = {
      {EKR_27_POINT, core_testing::HIRATE, 28, 27},   {EKR_27_POINT, HANDI2, 28, 27},
      {EKR_24_POINT, core_testing::HIRATE, 31, 31},   {EKR_24_POINT, HANDI2, 31, 31},
      {EKR_27_POINT_H, core_testing::HIRATE, 28, 27}, {EKR_27_POINT_H, HANDI2, 28, 17},
      {EKR_27_POINT_H, HANDI4, 28, 15},          {EKR_24_POINT_H, core_testing::HIRATE, 31, 31},
      {EKR_24_POINT_H, HANDI2, 31, 21},          {EKR_24_POINT_H, HANDI4, 31, 19},
  };
  for (const Case& c : cases) {
    TestPosition t(c.sfen);
    t.pos.entering_king_rule = c.rule;
    t.pos.update_entering_point();
    EXPECT_EQ(t.pos.entering_king_point[BLACK], c.black) << ENTERING_KING_RULE_NAMES[c.rule] << " " << c.sfen;
    EXPECT_EQ(t.pos.entering_king_point[WHITE], c.white) << ENTERING_KING_RULE_NAMES[c.rule] << " " << c.sfen;
  }
}

TEST(EnteringKing, RulesWithoutPointsKeepTheNumbers) {
  for (const EnteringKingRule rule : {EKR_NONE, EKR_TRY_RULE}) {
    TestPosition t(core_testing::HIRATE);
    // Two different marker values, so that an overwrite or a swap of the colours would show.
    t.pos.entering_king_point[BLACK] = 7;
    t.pos.entering_king_point[WHITE] = 9;
    t.pos.entering_king_rule = rule;
    t.pos.update_entering_point();
    EXPECT_EQ(t.pos.entering_king_point[BLACK], 7);
    EXPECT_EQ(t.pos.entering_king_point[WHITE], 9);
  }
}

TEST(EnteringKingDeathTest, RuleNotChosenStopsTheProgram) {
  // The threadsafe style runs the death test in a freshly started process instead of continuing
  // from a plain fork, which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestPosition t(core_testing::HIRATE);
  t.pos.entering_king_rule = EKR_NULL;
  EXPECT_EXIT(t.pos.update_entering_point(), ::testing::ExitedWithCode(1),
              "");  // the message goes to standard output before the delayed exit
}

// Black needs 28 points, with hand pieces counted: 26 on the board plus 2 pawns is just enough,
// and one pawn gives 27. The nine-piece row also reaches 28 (25 + 3), so it fails on the piece
// count alone.
TEST(EnteringKing, DeclarationUnderThePointRule) {
  struct Case {
    const char* name;
    const char* sfen;
    Move expected;
  };
  // Ten pieces besides the king in the camp: 2 rooks, 2 bishops (20 points), 4 golds, 2 silvers.
  const Case cases[] = {
      {"enough points", "RRBBGGGG1/SS2K4/9/9/9/9/9/9/4k4 b 2P 1", MOVE_WIN},
      {"one point short", "RRBBGGGG1/SS2K4/9/9/9/9/9/9/4k4 b P 1", MOVE_NONE},
      {"nine pieces besides the king", "RRBBGGGG1/S3K4/9/9/9/9/9/9/4k4 b 3P 1", MOVE_NONE},
      {"king outside the camp", "RRBBGGGG1/SS7/9/4K4/9/9/9/9/4k4 b 2P 1", MOVE_NONE},
      {"in check", "RRBBGGGS1/SS2K4/4g4/9/9/9/9/9/4k4 b 2P 1", MOVE_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPosition t(c.sfen);
    t.pos.entering_king_rule = EKR_27_POINT;
    t.pos.update_entering_point();
    EXPECT_EQ(t.pos.declaration_win(), c.expected);
    // The same position must stop winning once no rule is in force.
    t.pos.entering_king_rule = EKR_NONE;
    EXPECT_EQ(t.pos.declaration_win(), MOVE_NONE);
  }
}

// The try is an ordinary king move to 5a for Black or 5i for White, so the result is compared as a
// USI string; "none" is the text for MOVE_NONE.
TEST(EnteringKing, TryRule) {
  struct Case {
    const char* sfen;
    const char* expected;
  };
  const Case cases[] = {
      {"9/4K4/9/9/9/9/9/9/k8 b - 1", "5b5a"},   {"9/5K3/9/9/9/9/9/9/k8 b - 1", "4b5a"},
      {"9/4K4/9/9/4r4/9/9/9/k8 b - 1", "none"},  // the rook's ray reaches 5a once the king is lifted
      {"4g4/4K4/9/9/9/9/9/9/k8 b - 1", "5b5a"},  // an enemy piece on the try square may be taken
      {"4G4/4K4/9/9/9/9/9/9/k8 b - 1", "none"},  // an own piece blocks it
      {"K8/9/9/9/9/9/9/4k4/9 w - 1", "5h5i"},
  };
  for (const Case& c : cases) {
    TestPosition t(c.sfen);
    t.pos.entering_king_rule = EKR_TRY_RULE;
    EXPECT_EQ(to_usi_string(t.pos.declaration_win()), c.expected) << c.sfen;
  }
}

}  // namespace repetition_test
}  // namespace
}  // namespace engine
