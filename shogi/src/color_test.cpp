/*
 * Checks that flip turns Black into White and White into Black.
 */
#include "shogi/color.hpp"

#include <gtest/gtest.h>

TEST(Color, FlipGivesTheOtherSide) {
  EXPECT_EQ(shogi::flip(shogi::Color::Black), shogi::Color::White);
  EXPECT_EQ(shogi::flip(shogi::Color::White), shogi::Color::Black);
}
