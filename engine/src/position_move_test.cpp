/*
 * Checks that making a move updates the board, hands, keys, material, checkers and change records,
 * and that undoing restores them. Most tests load a short position, keep a few values or a
 * reference to the root record, make moves and compare the new record with the old one. Random
 * walks cover the full round trip. Each move needs its own StateInfo that outlives its use, as the
 * position links to these records instead of copying them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "position.hpp"
#include "reference_checks.hpp"
#include "reference_rules.hpp"
#include "test_support.hpp"

namespace engine {
namespace {
namespace position_move_test {

using testing::RefPosition;

class EngineMakeMove : public ::testing::Test {
 protected:
  // Every call zeroes root and makes it the current record, so a test can load several positions
  // in turn without undoing moves. A failed assertion leaves only this helper, not the calling
  // test.
  void set(std::string_view sfen) {
    auto r = pos.set(sfen, &root);
    ASSERT_TRUE(r.has_value()) << sfen << ": " << r.error().message;
  }
  // The text names no moving piece, so it is read against the current board: ask for each move
  // just before making it.
  Move move(std::string_view text) const {
    const Move m = pos.to_move(text);
    EXPECT_NE(m, MOVE_NONE) << text;
    return m;
  }

  Position pos;
  StateInfo root;
};

// Longer walks are in position_slow_test.cpp.
TEST_F(EngineMakeMove, RandomWalksRestoreEverything) {
  // The fixed seed gives the same walks on every run.
  std::mt19937_64 rng(42);
  EXPECT_GT(testing::walk_random_games(pos, root, rng, 6, 150, 25, 40), 1200);
}

TEST_F(EngineMakeMove, CapturesPutRawKindsInHand) {
  // Black's silver takes a White dragon.
  set("4k4/9/9/4+r4/4S4/9/9/9/4K4 b - 1");
  const int32_t material = pos.st->material;
  const uint64_t hand_key = pos.st->hand_key;
  StateInfo s1;
  pos.do_move(move("5e5d"), s1);
  EXPECT_EQ(hand_count(pos.hand[BLACK], ROOK), 1);
  EXPECT_EQ(pos.st->captured, W_DRAGON);
  // The sum is positive because Black gains and material is seen from Black's side; White's
  // capture further down lowers it.
  EXPECT_EQ(pos.st->material, material + 2385);
  EXPECT_EQ(pos.st->hand_key, hand_key + ZobristKeys::hand[BLACK][ROOK]);
  EXPECT_EQ(pos.st->changes.count, 2);
  EXPECT_EQ(pos.st->changes.piece_number[1], 36);
  // The hand was empty, so the rook takes slot 0, which is the base pair itself.
  EXPECT_EQ(pos.st->changes.changed[1].new_pair, FEATURE_BASE_HAND[BLACK][ROOK]);
  // White's gold takes a Black tokin: a pawn enters White's hand.
  set("4k4/9/9/9/9/9/9/2g6/2+P1K4 w - 1");
  StateInfo s2;
  const int32_t before = pos.st->material;
  pos.do_move(move("7h7i"), s2);
  EXPECT_EQ(hand_count(pos.hand[WHITE], PAWN), 1);
  EXPECT_EQ(pos.st->material, before - 630);
  EXPECT_EQ(pos.st->captured, B_PRO_PAWN);
}

TEST_F(EngineMakeMove, PromotionKeysAndMaterial) {
  set("4k4/9/9/P8/9/9/9/9/4K4 b - 1");
  StateInfo s;
  // This refers to root, which do_move leaves untouched, so old and new values can be compared
  // after the move.
  const StateInfo& prev = *pos.st;
  pos.do_move(move("9d9c+"), s);
  EXPECT_EQ(pos.st->material, prev.material + 450);
  // The only pawn has become a tokin, which counts as a non-pawn minor piece, so pawn_key falls
  // back to its value without pawns.
  EXPECT_EQ(pos.st->pawn_key, ZobristKeys::no_pawns);
  EXPECT_EQ(pos.st->minor_piece_key, prev.minor_piece_key ^ ZobristKeys::psq[B_PRO_PAWN][SQ_93]);
  EXPECT_EQ(pos.st->non_pawn_key[BLACK], prev.non_pawn_key[BLACK] ^ ZobristKeys::psq[B_PRO_PAWN][SQ_93]);
  EXPECT_EQ(pos.st->material_key,
            prev.material_key - ZobristKeys::psq[B_PAWN][8] + ZobristKeys::psq[B_PRO_PAWN][8]);
}

TEST_F(EngineMakeMove, DropChecksDiscoveredAndDoubleChecks) {
  // A drop that checks: the dropped piece alone is the checker, material unchanged.
  set("4k4/9/9/9/9/9/9/9/K8 b G 1");
  StateInfo drop;
  const int32_t material = pos.st->material;
  pos.do_move(move("G*5b"), drop);
  EXPECT_EQ(pos.st->checkers, SQUARE_BB[SQ_52]);
  EXPECT_EQ(pos.st->material, material);
  // The silver leaves the lance's line: discovered check only.
  set("4k4/9/9/9/4S4/9/9/4L4/K8 b - 1");
  StateInfo discovered;
  pos.do_move(move("5e6d"), discovered);
  EXPECT_EQ(pos.st->checkers, SQUARE_BB[SQ_58]);
  // The silver steps along the lance's own line: it checks alone, the lance behind it stays blocked.
  set("4k4/9/4S4/9/9/9/9/4L4/K8 b - 1");
  StateInfo along;
  pos.do_move(move("5c5b"), along);
  EXPECT_EQ(pos.st->checkers, SQUARE_BB[SQ_52]);
  // The knight checks from 4c and uncovers the lance: two checkers.
  set("4k4/9/9/9/4N4/9/9/4L4/K8 b - 1");
  StateInfo two;
  pos.do_move(move("5e4c"), two);
  // From 4c the knight attacks 5a and 3a, and its departure from 5e opens the file for the lance
  // on 5h.
  EXPECT_EQ(pos.st->checkers, SQUARE_BB[SQ_58] | SQUARE_BB[SQ_43]);
  // With the king on 6a the same move checks nothing.
  set("3k5/9/9/9/4N4/9/9/4L4/K8 b - 1");
  StateInfo none;
  pos.do_move(move("5e4c"), none);
  EXPECT_FALSE(pos.st->checkers);
}

TEST_F(EngineMakeMove, ContinuousChecksCountTheMoversChecks) {
  std::mt19937_64 rng(5);
  set("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G 1");
  // Sized up front because the position keeps pointers to these records, which a growing vector
  // would move. The test uses seven of them.
  std::vector<StateInfo> states(16);
  size_t next = 0;
  // Plays a random legal move that does or does not give check, as asked. The assertion ends only
  // the lambda when there is no such move.
  const auto play = [&](bool want_check) {
    std::vector<Move> moves;
    for (Move m : RefPosition::of(pos).legal_moves())
      if (pos.gives_check(m) == want_check) moves.push_back(m);
    ASSERT_FALSE(moves.empty());
    pos.do_move(moves[rng() % moves.size()], states[next++]);
  };
  for (int i = 1; i <= 3; ++i) {
    play(true);
    // Two per check: the count reads 2, 4 and then 6.
    EXPECT_EQ(pos.st->continuous_check[BLACK], 2 * i);
    play(false);  // White's reply leaves Black's count alone
    EXPECT_EQ(pos.st->continuous_check[BLACK], 2 * i);
    EXPECT_EQ(pos.st->continuous_check[WHITE], 0);
  }
  play(false);
  EXPECT_EQ(pos.st->continuous_check[BLACK], 0);
}

TEST_F(EngineMakeMove, NullMove) {
  set("lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21");
  const StateInfo& prev = *pos.st;
  const int ply = pos.game_ply;
  StateInfo n;
  pos.do_null_move(n);
  EXPECT_EQ(pos.side_to_move, WHITE);
  EXPECT_EQ(n.board_key, prev.board_key ^ ZobristKeys::side);
  EXPECT_EQ(n.hand_key, prev.hand_key);
  EXPECT_EQ(n.plies_from_null, 0);
  EXPECT_EQ(n.continuous_check[BLACK], 0);
  EXPECT_EQ(n.hand, pos.hand[WHITE]);
  EXPECT_EQ(pos.game_ply, ply);
  EXPECT_EQ(n.accumulator.value_valid, 0);
  // The old value is carried over by the copy even though its mark says it is not valid.
  EXPECT_EQ(n.accumulator.cached_value, prev.accumulator.cached_value);
  // Check squares for White against the Black king.
  EXPECT_EQ(n.check_squares[PAWN], PAWN_EFFECT_BB[pos.king_square[BLACK]][BLACK]);
  pos.undo_null_move();
  // Undoing must return to the very same record, not an equal one.
  EXPECT_EQ(pos.st, &prev);
  EXPECT_EQ(pos.side_to_move, BLACK);
}

TEST_F(EngineMakeMove, HandKeyReturnsAndKingNumbers) {
  set("4k4/9/9/9/9/9/9/4p4/4K4 b - 1");
  const uint64_t hand_key = pos.st->hand_key;
  StateInfo s[3];
  pos.do_move(move("5i5h"), s[0]);
  EXPECT_EQ(pos.st->changes.piece_number[0], PIECE_NUMBER_BKING);
  EXPECT_EQ(pos.king_square[BLACK], SQ_58);
  pos.do_move(move("5a4a"), s[1]);
  pos.do_move(move("P*5b"), s[2]);
  // Capturing the pawn adds its hand key and dropping it subtracts the same key, so the sum
  // returns to its start.
  EXPECT_EQ(pos.st->hand_key, hand_key);
  EXPECT_EQ(hand_count(pos.hand[BLACK], PAWN), 0);
}

}  // namespace position_move_test
}  // namespace
}  // namespace engine
