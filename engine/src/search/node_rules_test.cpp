#include "search/node_rules.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {
namespace node_rules_test {

TEST(NodeRules, NullMoveAndItsVerification) {
  const struct {
    int32_t depth, null_depth;
  } cases[] = {
      {18, 0},   // the child is a quiescence search
      {16, -1},  // the shallowest depth that verifies: its verification is a quiescence search too
      {20, 1},
      {30, 6},
      {3, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(null_move_depth(c.depth), c.null_depth);
  }
  // Three quarters of the null depth, truncated toward zero: -3 / 4 is 0, not -1.
  EXPECT_EQ(null_verification_min_ply(9, -1), 9);
  EXPECT_EQ(null_verification_min_ply(9, 6), 13);
}

TEST(NodeRules, LateMoveLimit) {
  const struct {
    int32_t depth;
    bool improving;
    int32_t limit;
  } cases[] = {
      {5, false, 14},  // (25 + 3) >> 1
      {5, true, 28},
      {1, false, 2},
      {1, true, 4},
      {10, false, 51},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.depth << (c.improving ? " improving" : ""));
    EXPECT_EQ(late_move_limit(c.depth, c.improving), c.limit);
  }
  EXPECT_EQ(QUIET_FUTILITY_MAX_DEPTH, 12);  // lmr_depth 12 may be pruned, 13 not
}

TEST(NodeRules, MultiCutBonus) {
  const struct {
    int32_t depth, bonus;
  } cases[] = {{6, -1066}, {1, -531}, {27, -3313}, {28, -3375}, {100, -3375}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(multi_cut_bonus(c.depth), c.bonus);
  }
}

TEST(NodeRules, ValuesPulledTowardBeta) {
  EXPECT_EQ(fail_high_value(300, 200, 9), 290);
  EXPECT_EQ(fail_high_value(-100, -300, 1), -200);
  // Stand pat and the quiescence node's exit; the halving truncates toward zero.
  EXPECT_EQ(halfway_to_beta(500, 100), 300);
  EXPECT_EQ(halfway_to_beta(-100, -301), -200);
  EXPECT_EQ(halfway_to_beta(600, 200), 400);
}

TEST(NodeRules, NoMoveAtPly8) {
  EXPECT_EQ(mated_in(8), -31992);
  EXPECT_EQ(no_move_store_depth(5), 11);
  EXPECT_EQ(no_move_store_depth(239), 245);
  EXPECT_EQ(no_move_store_depth(245), 245);
  EXPECT_EQ(no_move_store_depth(-3), 3);
}

TEST(NodeRules, DepthAfterAlphaRaise) {
  const struct {
    int32_t depth, value, after;
  } cases[] = {
      {13, 50, 11}, {3, 50, 1}, {14, 50, 14}, {2, 50, 2}, {8, 31990, 8}, {8, -31990, 8}, {8, 31753, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.depth << " " << c.value);
    EXPECT_EQ(depth_after_alpha_raise(c.depth, c.value), c.after);
  }
}

TEST(NodeRules, MateEndsTheDeepening) {
  const struct {
    int32_t best_value, root_depth;
    bool ends;
  } cases[] = {
      {31999, 7, false}, {31999, 8, true},     // mate in 1: 15 / 2 = 7 < 8
      {-31998, 10, false}, {-31998, 11, true},  // mated in 2: (-159990 + 160010) / 2 = 10 < 11
      {31995, 17, false}, {31995, 18, true},   // mate in 5: 35 / 2 = 17
      {31753, 245, false}, {-31753, 245, false}, {0, 245, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.best_value << " at depth " << c.root_depth);
    EXPECT_EQ(mate_ends_deepening(c.best_value, c.root_depth), c.ends);
  }
}

}  // namespace node_rules_test
}  // namespace
}  // namespace engine
