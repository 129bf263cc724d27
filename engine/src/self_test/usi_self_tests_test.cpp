/*
 * Runs the game replay and checks that its one check passed.
 */
#include "self_test/usi_self_tests.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {
namespace usi_self_tests_test {

TEST(UsiSelfTest, TheLongGameReplaysToItsUnpromotedPawnMove) {
  std::ostringstream out;
  UnitTester tester(out);
  usi_unit_test(tester);
  EXPECT_EQ(tester.check_count(), 1);
  EXPECT_TRUE(tester.failed_lines().empty()) << out.str();
  // Index 0 means the output starts with this label, with nothing printed before it.
  EXPECT_EQ(out.str().find("[USI::to_move()] pawn's unpromoted move"), 0u);
}

}  // namespace usi_self_tests_test
}  // namespace
}  // namespace engine
