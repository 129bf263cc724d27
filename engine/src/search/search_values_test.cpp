#include "search/search_values.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "board_test_support.hpp"
#include "tt/transposition_table.hpp"

namespace engine {
namespace {
namespace search_values_test {

TEST(SearchValues, TheScale) {
  EXPECT_EQ(VALUE_MATE_IN_MAX_PLY, 31754);
  EXPECT_EQ(VALUE_MATED_IN_MAX_PLY, -31754);
  // The transposition table's miss and the search's "no value" are one value.
  EXPECT_EQ(TT_VALUE_NONE, VALUE_NONE);
  EXPECT_EQ(mated_in(0), -32000);
  EXPECT_EQ(mate_in(1), 31999);
  EXPECT_EQ(mated_in(245), -31755);
  EXPECT_TRUE(is_decisive(mate_in(246)));
  EXPECT_TRUE(is_decisive(mated_in(246)));
  EXPECT_FALSE(is_decisive(31753));
  EXPECT_FALSE(is_decisive(-31753));
}

TEST(SearchValues, TableConversions) {
  const struct {
    int32_t value, ply, stored;
  } to_tt[] = {
      {31987, 12, 31999},   // a mate in 13 plies at ply 12: a mate in 1 from the node
      {31754, 5, 31759},    // the smallest proven win
      {31753, 12, 31753},   // not decisive: unchanged
      {-31753, 12, -31753},
      {0, 100, 0},
      {-31754, 5, -31759},
      {-31990, 8, -31998},
  };
  for (const auto& c : to_tt) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(value_to_tt(c.value, c.ply), c.stored);
  }
  const struct {
    int32_t stored, ply, value;
  } from_tt[] = {
      {31999, 20, 31979},  // the mate in 1 read from ply 20 is a mate in 21 from the root
      {31753, 20, 31753},
      {-31753, 20, -31753},
      {-31998, 8, -31990},
      {VALUE_NONE, 0, VALUE_NONE},
      {VALUE_NONE, 30, VALUE_NONE},
      {-VALUE_NONE, 30, -VALUE_NONE + 30},
      {42, 7, 42},
  };
  for (const auto& c : from_tt) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(value_from_tt(c.stored, c.ply), c.value);
  }
  // A round trip through the table at one ply gives the value back.
  for (const int32_t v : {31999, 31800, 31754, 31753, 0, -31753, -31754, -31999})
    for (const int32_t ply : {0, 1, 12, 245}) EXPECT_EQ(value_from_tt(value_to_tt(v, ply), ply), v);
}

TEST(SearchValues, RealMovesAndCaptures) {
  EXPECT_FALSE(is_real_move(MOVE_NONE));
  EXPECT_FALSE(is_real_move(MOVE_NULL));
  EXPECT_FALSE(is_real_move(MOVE_RESIGN));
  EXPECT_FALSE(is_real_move(MOVE_WIN));
  EXPECT_TRUE(is_real_move(make_move(SQ_77, SQ_76, B_PAWN)));
  // A drop whose kind number equals its square's number: origin field 1 equals destination field 1,
  // yet it is a move.
  const Move pawn_to_1b = make_move_drop(SQ_12, PAWN, BLACK);
  ASSERT_EQ(from_sq(pawn_to_1b), to_sq(pawn_to_1b));
  EXPECT_TRUE(is_real_move(pawn_to_1b));
  EXPECT_TRUE(is_real_move(make_move_drop(SQ_17, ROOK, WHITE)));

  core_testing::TestPosition t("4k4/9/4p4/9/9/9/4P4/9/4K4 b P 1");
  EXPECT_FALSE(is_capture(t.pos, make_move(SQ_57, SQ_56, B_PAWN)));
  core_testing::TestPosition capture("4k4/9/9/9/4p4/4P4/9/9/4K4 b P 1");
  EXPECT_TRUE(is_capture(capture.pos, make_move(SQ_56, SQ_55, B_PAWN)));
  EXPECT_FALSE(is_capture(capture.pos, make_move_drop(SQ_55, PAWN, BLACK)));
}

}  // namespace search_values_test
}  // namespace
}  // namespace engine
