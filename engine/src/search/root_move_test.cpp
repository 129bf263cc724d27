/*
 * Checks a root move's state before any search and the fixed capacity of the line it holds.
 */
#include "search/root_move.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {
namespace root_move_test {

TEST(RootMove, StartValues) {
  const Move m = make_move(SQ_77, SQ_76, B_PAWN);
  const RootMove rm(m);
  EXPECT_EQ(rm.effort, 0u);
  EXPECT_EQ(rm.score, -32001);
  EXPECT_EQ(rm.previous_score, -32001);
  EXPECT_EQ(rm.average_score, -32001);
  // -32001 * 32001, the square with its sign kept, which still fits in 32 bits.
  EXPECT_EQ(rm.mean_squared_score, -1024064001);
  EXPECT_EQ(rm.usi_score, -32001);
  EXPECT_FALSE(rm.score_lowerbound);
  EXPECT_FALSE(rm.score_upperbound);
  EXPECT_EQ(rm.sel_depth, 0);
  ASSERT_EQ(rm.pv.size(), 1u);
  EXPECT_EQ(rm.pv[0], m);
  EXPECT_EQ(rm.move(), m);
  EXPECT_TRUE(rm == m);
}

TEST(PvLine, KeepsAtMostItsLength) {
  PvLine line;
  EXPECT_TRUE(line.empty());
  // Pushes 1 to 253; the last five are dropped, so index 247 must still hold 248.
  for (size_t i = 0; i < MAX_PV_LENGTH + 5; ++i) line.push_back(static_cast<Move>(i + 1));
  EXPECT_EQ(line.size(), MAX_PV_LENGTH);
  EXPECT_EQ(line[MAX_PV_LENGTH - 1], static_cast<Move>(MAX_PV_LENGTH));
  line.clear();
  EXPECT_EQ(line.begin(), line.end());
}

}  // namespace root_move_test
}  // namespace
}  // namespace engine
