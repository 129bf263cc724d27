/*
 * Counts the legal move trees of two fixed positions one ply deeper than perft_test.cpp does, then
 * checks that the position's invariants still hold after every unmake.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "board_test_support.hpp"

namespace engine {
namespace {
namespace perft_slow_test {

TEST(PerftSlow, EvenGameDepth6) {
  core_testing::TestPosition t(core_testing::HIRATE);
  EXPECT_EQ(t.pos.perft(6), 547581517u);
  EXPECT_TRUE(t.pos.pos_is_ok());
}

TEST(PerftSlow, MatsuriDepth4) {
  core_testing::TestPosition t(core_testing::MATSURI);
  EXPECT_EQ(t.pos.perft(4), 516925165u);
  EXPECT_TRUE(t.pos.pos_is_ok());
}

}  // namespace perft_slow_test
}  // namespace
}  // namespace engine
