/*
 * Pins the starting table to literal scores and checks the draw score's one-point swing for both
 * colours.
 */
#include "search/draw_values.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {
namespace draw_values_test {

TEST(DrawValues, StartContents) {
  const DrawValueTable t = initial_draw_values();
  // Listed in the order of the repetition states, since s indexes both this array and the table.
  const int32_t expected[REPETITION_NB] = {0, 32000, -32000, 0, 31753, -31753};
  for (int s = 0; s < REPETITION_NB; ++s) {
    SCOPED_TRACE(REPETITION_NAMES[static_cast<size_t>(s)]);
    EXPECT_EQ(t[static_cast<size_t>(s)][BLACK], expected[s]);
    EXPECT_EQ(t[static_cast<size_t>(s)][WHITE], expected[s]);
  }
}

// The configured value moves by one either way with bit 1 of the node count.
TEST(DrawValues, ByNodeCount) {
  DrawValueTable table = initial_draw_values();
  // The two sides differ, so reading the wrong colour's entry would fail.
  table[REPETITION_DRAW] = {-1, 5};
  EXPECT_EQ(draw_value(table, BLACK, 0), -2);
  EXPECT_EQ(draw_value(table, BLACK, 1), -2);
  EXPECT_EQ(draw_value(table, BLACK, 2), 0);
  EXPECT_EQ(draw_value(table, BLACK, 7), 0);
  EXPECT_EQ(draw_value(table, WHITE, 4), 4);
  // The mask is taken in 64 bits before the cast, so even a huge count gives 5 + 1.
  EXPECT_EQ(draw_value(table, WHITE, 0xFFFF'FFFF'FFFF'FFFEULL), 6);
}

}  // namespace draw_values_test
}  // namespace
}  // namespace engine
