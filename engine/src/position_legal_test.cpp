#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "position.hpp"
#include "reference_checks.hpp"
#include "reference_rules.hpp"
#include "test_support.hpp"

namespace engine {
namespace {
namespace position_legal_test {

using testing::RefPosition;

class EngineLegality : public ::testing::Test {
 protected:
  void set(std::string_view sfen) {
    auto r = pos.set(sfen, &root);
    ASSERT_TRUE(r.has_value()) << sfen << ": " << r.error().message;
  }
  // The move of a USI text as this position completes it (no legality test).
  Move move(std::string_view text) const {
    const Move m = pos.to_move(usi16(text));
    EXPECT_NE(m, MOVE_NONE) << text;
    return m;
  }
  static Move16 usi16(std::string_view t) {
    const auto sq = [](char f, char r) {
      return make_square(static_cast<File>(f - '1'), static_cast<Rank>(r - 'a'));
    };
    if (t[1] == '*') return make_move_drop(sq(t[2], t[3]), static_cast<Piece>(PIECE_LETTERS.find(t[0])));
    return t.size() == 5 ? make_move_promote16(sq(t[0], t[1]), sq(t[2], t[3]))
                         : make_move16(sq(t[0], t[1]), sq(t[2], t[3]));
  }
  bool accepted(std::string_view text) const {
    const Move m = pos.to_move(usi16(text));
    return m != MOVE_NONE && pos.pseudo_legal_all(m) && pos.legal(m);
  }

  Position pos;
  StateInfo root;
};

// Longer runs of the same checks are in position_slow_test.cpp.
TEST_F(EngineLegality, AgreesWithTheModelOnRandomGames) {
  std::mt19937_64 rng(1);
  EXPECT_GT(testing::check_random_games(pos, root, rng, 4, 80), 250);
}

TEST_F(EngineLegality, AgreesWithTheModelOnRandomPositions) {
  std::mt19937_64 rng(2);
  testing::check_random_positions(pos, root, rng, 100);
}

TEST_F(EngineLegality, StartPositionCases) {
  set(START_SFEN);
  EXPECT_TRUE(accepted("7g7f"));
  const Move bishop = pos.to_move(make_move16(SQ_88, SQ_22));
  EXPECT_FALSE(pos.pseudo_legal_all(bishop));  // blocked by the pawn on 7g
  // A bare 16-bit move lacks the arriving piece.
  EXPECT_FALSE(pos.pseudo_legal_all(static_cast<Move>(make_move16(SQ_77, SQ_76))));
  // Bits above the arriving piece must be clear.
  EXPECT_FALSE(pos.pseudo_legal_all(static_cast<Move>(move("7g7f") | (1u << 21))));
  for (Move special : {MOVE_NONE, MOVE_NULL, MOVE_RESIGN, MOVE_WIN}) {
    EXPECT_FALSE(pos.pseudo_legal_all(special));
    EXPECT_FALSE(pos.pseudo_legal(special, false));
  }
  // Moves of the wrong side, onto own pieces, of empty squares.
  EXPECT_EQ(pos.to_move(make_move16(SQ_73, SQ_74)), MOVE_NONE);
  EXPECT_FALSE(pos.pseudo_legal_all(make_move(SQ_99, SQ_97, B_LANCE)));
  EXPECT_EQ(pos.to_move(make_move16(SQ_55, SQ_54)), MOVE_NONE);
}

// Completing a stored 16-bit move against the position: special values unchanged, drops take the side
// to move's colour, board moves the piece on their origin (promoted with the flag), and a move that
// cannot be this position's gives MOVE_NONE.
TEST_F(EngineLegality, SixteenBitMovesCompletedAgainstThePosition) {
  set("4k4/4g4/9/9/9/6s2/2P6/9/4K4 w p 1");
  const struct {
    const char* name;
    Move16 m16;
    Move expected;
  } cases[] = {
      {"none", MOVE16_NONE, MOVE_NONE},
      {"null", static_cast<Move16>(MOVE_NULL), MOVE_NULL},
      {"resign", static_cast<Move16>(MOVE_RESIGN), MOVE_RESIGN},
      {"win", static_cast<Move16>(MOVE_WIN), MOVE_WIN},
      {"P*5e", make_move_drop(SQ_55, PAWN), make_move_drop(SQ_55, PAWN, WHITE)},
      {"G*5e not in hand", make_move_drop(SQ_55, GOLD), make_move_drop(SQ_55, GOLD, WHITE)},
      {"K*5e", make_move_drop(SQ_55, KING), MOVE_NONE},
      {"5b5c", make_move16(SQ_52, SQ_53), make_move(SQ_52, SQ_53, W_GOLD)},
      {"3f3g+", make_move_promote16(SQ_36, SQ_37), make_move_promote(SQ_36, SQ_37, W_SILVER)},
      {"3f3g", make_move16(SQ_36, SQ_37), make_move(SQ_36, SQ_37, W_SILVER)},
      {"5b5c+ of a gold", make_move_promote16(SQ_52, SQ_53), MOVE_NONE},
      {"from an empty square", make_move16(SQ_91, SQ_92), MOVE_NONE},
      {"the other side's pawn", make_move16(SQ_77, SQ_76), MOVE_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pos.to_move(c.m16), c.expected);
  }
  EXPECT_EQ(move16_of(make_move_promote(SQ_36, SQ_37, W_SILVER)), make_move_promote16(SQ_36, SQ_37));
}

TEST_F(EngineLegality, Drops) {
  set("4k4/9/9/9/9/9/2P6/9/4K4 b PS 1");
  EXPECT_FALSE(accepted("P*5i"));                                            // occupied
  EXPECT_FALSE(accepted("G*5e"));                                            // not in hand
  EXPECT_FALSE(pos.pseudo_legal_all(make_move_drop(SQ_55, SILVER, WHITE)));  // wrong colour
  EXPECT_FALSE(pos.pseudo_legal_all(static_cast<Move>(make_move_drop(SQ_55, SILVER) + (B_GOLD << 16))));
  EXPECT_FALSE(accepted("P*7e"));  // a second pawn on file 7
  EXPECT_TRUE(accepted("P*6e"));
  set("4k4/9/9/9/9/9/2+P6/9/4K4 b P 1");
  EXPECT_TRUE(accepted("P*7e"));  // a promoted pawn does not count
}

TEST_F(EngineLegality, PawnDropMate) {
  struct Case {
    const char* sfen;
    bool allowed;
  };
  const Case cases[] = {
      // Defended by the gold on 5c, no White piece can take, 4a and 6a held by White, 4b and 6b attacked.
      {"3pkp3/9/4G4/9/9/9/9/9/4K4 b P 1", false},
      // Undefended: the king takes it.
      {"3pkp3/9/9/9/9/9/9/9/4K4 b P 1", true},
      // A free flight square on 4a.
      {"3pk4/9/4G4/9/9/9/9/9/4K4 b P 1", true},
      // The gold on 5c is pinned along the pawn's file by the rook on 5i: it may still take on 5b.
      {"3pkp3/9/3GgG3/9/9/9/9/9/K3R4 b P 1", true},
      // The gold on 4b is pinned along a diagonal by the bishop on 1e: it may not take.
      {"3pkp3/5g3/4G4/9/8B/9/9/9/K8 b P 1", false},
  };
  for (const Case& c : cases) {
    set(c.sfen);
    const Move drop = make_move_drop(SQ_52, PAWN, BLACK);
    EXPECT_EQ(RefPosition::of(pos).is_legal_candidate(drop), c.allowed) << c.sfen;
    EXPECT_EQ(accepted("P*5b"), c.allowed) << c.sfen;
    EXPECT_EQ(pos.pawn_drop_allowed(BLACK, SQ_52), c.allowed) << c.sfen;
  }
}

TEST_F(EngineLegality, Checks) {
  // Double check: only king moves pass.
  set("4k4/9/4R4/9/8B/9/9/9/4K4 w G 1");
  ASSERT_EQ(pos.st->checkers.pop_count(), 2);
  EXPECT_FALSE(accepted("G*5b"));
  EXPECT_TRUE(accepted("5a6b"));
  // Single check by an adjacent piece: no drop interposes.
  set("4k4/4G4/9/9/9/9/9/9/4K4 w S 1");
  EXPECT_FALSE(accepted("S*4a"));
  EXPECT_TRUE(accepted("5a5b"));
  // A king checked along a file may not step back along it.
  set("9/4k4/9/9/4R4/9/9/9/4K4 w - 1");
  EXPECT_FALSE(accepted("5b5a"));
  EXPECT_TRUE(accepted("5b4a"));
  // A pinned piece moves only along the pin line, capturing the pinner included.
  set("4k4/9/4g4/9/9/9/9/9/4R3K w - 1");
  EXPECT_FALSE(accepted("5c4c"));
  EXPECT_TRUE(accepted("5c5d"));
  set("4k4/9/4r4/9/9/9/4L4/9/4K4 w - 1");
  EXPECT_TRUE(accepted("5c5g"));
}

TEST_F(EngineLegality, GivesCheck) {
  // A pawn promoting in front of the king checks as a gold would.
  set("3k5/9/4P4/9/9/9/9/9/4K4 b - 1");
  EXPECT_TRUE(pos.gives_check(move("5c5b+")));
  EXPECT_FALSE(pos.gives_check(move("5c5b")));
  // Discovered check, and none when the blocker stays on the line.
  set("4k4/9/9/9/4S4/9/9/4L4/K8 b - 1");
  EXPECT_TRUE(pos.gives_check(move("5e6d")));
  set("4k4/9/9/9/4G4/9/9/4L4/K8 b - 1");
  EXPECT_FALSE(pos.gives_check(move("5e5d")));
  EXPECT_TRUE(pos.gives_check(move("5e6e")));
  // A drop checks only directly.
  set("4k4/9/9/9/9/9/9/9/K8 b G 1");
  EXPECT_TRUE(pos.gives_check(move("G*5b")));
  EXPECT_FALSE(pos.gives_check(move("G*5c")));
}

TEST_F(EngineLegality, DefaultGeneratorsLeaveOutUnpromotedMoves) {
  set("4k4/9/9/P8/9/9/9/9/4K4 b - 1");
  EXPECT_TRUE(pos.pseudo_legal_all(move("9d9c")));
  EXPECT_FALSE(pos.pseudo_legal(move("9d9c"), false));
  EXPECT_TRUE(pos.pseudo_legal(move("9d9c"), true));
  EXPECT_TRUE(pos.pseudo_legal(move("9d9c+"), false));
  set("4k4/9/9/9/9/9/9/9/B3K4 b - 1");
  EXPECT_TRUE(pos.pseudo_legal(move("9i8h"), false));
  EXPECT_TRUE(pos.pseudo_legal(move("9i6f"), false));
  EXPECT_FALSE(pos.pseudo_legal(move("9i3c"), false));
}

// Moves from outside: the rules the generators never break are tested on the input path too.
TEST_F(EngineLegality, InputMovesObeyEveryRule) {
  set(START_SFEN);
  EXPECT_EQ(pos.to_move(std::string_view("7g7f")), move("7g7f"));
  EXPECT_EQ(pos.to_move(std::string_view("7g7f+")), MOVE_NONE);  // outside the zone
  EXPECT_EQ(pos.to_move(std::string_view("6i5h+")), MOVE_NONE);  // a gold does not promote
  EXPECT_EQ(pos.to_move(std::string_view("win")), MOVE_WIN);
  EXPECT_EQ(pos.to_move(std::string_view("resign")), MOVE_RESIGN);
  for (std::string_view t : {"0000", "null", "pass"})
    EXPECT_EQ(pos.to_move(t), MOVE_NULL);
  for (std::string_view t : {"", "7g", "7g7f++", "7g7j", "0g7f", "K*5e", "p*5e", "7g7f ", "none"})
    EXPECT_EQ(pos.to_move(t), MOVE_NONE) << t;

  set("4k4/9/9/9/9/9/9/9/4K4 b PLN 1");
  EXPECT_EQ(pos.to_move(std::string_view("P*1a")), MOVE_NONE);
  EXPECT_EQ(pos.to_move(std::string_view("L*1a")), MOVE_NONE);
  EXPECT_EQ(pos.to_move(std::string_view("N*1b")), MOVE_NONE);
  EXPECT_NE(pos.to_move(std::string_view("N*1c")), MOVE_NONE);
  EXPECT_NE(pos.to_move(std::string_view("L*1b")), MOVE_NONE);
  // The same drops pass the generators' own tests, which never meet them.
  EXPECT_TRUE(pos.pseudo_legal_all(pos.to_move(make_move_drop(SQ_12, KNIGHT))));

  set("4k4/9/9/9/9/9/2N6/9/4K4 b - 1");
  EXPECT_EQ(pos.to_move(std::string_view("7g6e")), move("7g6e"));
  set("4k4/9/9/2N6/9/9/9/9/4K4 b - 1");
  EXPECT_EQ(pos.to_move(std::string_view("7d6b")), MOVE_NONE);  // a knight must promote there
  EXPECT_NE(pos.to_move(std::string_view("7d6b+")), MOVE_NONE);
  // A promotion that starts in the zone and leaves it is allowed.
  set("4k4/9/2S6/9/9/9/9/9/4K4 b - 1");
  EXPECT_NE(pos.to_move(std::string_view("7c6d+")), MOVE_NONE);
}

TEST_F(EngineLegality, InputMovesAgainstThePosition) {
  struct Case {
    std::string_view sfen, text;
    bool accepted;
  };
  const Case cases[] = {
      {START_SFEN, "7g7f", true},
      {START_SFEN, "5i5h+", false},  // a king does not promote
      {START_SFEN, "6i5h+", false},  // nor does a gold
      {START_SFEN, "7g7f++", false},
      {START_SFEN, "7g7e", false},
      {START_SFEN, "3c3d", false},  // White's pawn, Black to move
      {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5e", true},
      {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "p*5e", false},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "P*5e", false},  // nothing in hand
      // The king may not step back along the rook's line it was blocking.
      {"4r4/9/9/9/4K4/9/9/9/9 b - 1", "5e5f", false},
      {"4r4/9/9/9/4K4/9/9/9/9 b - 1", "5e4f", true},
  };
  for (const Case& c : cases) {
    set(c.sfen);
    ::testing::internal::CaptureStdout();
    const Move m = pos.to_move(c.text);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(m != MOVE_NONE, c.accepted) << c.sfen << " " << c.text;
    EXPECT_EQ(printed, c.accepted ? "" : "info string Error! : Illegal Input Move : " + std::string(c.text) + "\n")
        << c.text;
    if (c.accepted) {
      EXPECT_EQ(to_usi_string(m), c.text);
    }
  }
}

TEST_F(EngineLegality, SixteenBitMovesOutsideTheBoardAreRefused) {
  set(START_SFEN);
  // Square fields are seven bits wide: 81..127 name no square.
  for (int s = 81; s < 128; ++s) {
    const Square bad = static_cast<Square>(s);
    EXPECT_EQ(pos.to_move(make_move16(SQ_77, bad)), MOVE_NONE) << s;
    EXPECT_EQ(pos.to_move(make_move16(bad, SQ_76)), MOVE_NONE) << s;
    EXPECT_EQ(pos.to_move(make_move_drop(bad, PAWN)), MOVE_NONE) << s;
    EXPECT_FALSE(pos.pseudo_legal_all(static_cast<Move>(make_move16(SQ_77, bad) + (B_PAWN << 16))));
  }
  // The drop's kind field is seven bits wide too.
  for (int k : {0, 8, 9, 100, 127})
    EXPECT_EQ(pos.to_move(static_cast<Move16>(40 + (k << 7) + 0x4000)), MOVE_NONE) << k;
  EXPECT_EQ(pos.to_move(static_cast<Move16>(MOVE_NULL)), MOVE_NULL);
}

}  // namespace position_legal_test
}  // namespace
}  // namespace engine
