/*
 * Runs both bitboard self-tests through one tester and checks their combined output.
 */
#include "self_test/board_self_tests.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board_test_support.hpp"

namespace engine {
namespace {
namespace board_self_tests_test {

TEST(SelfTest, BitboardTestsPassWithEveryCheckCompared) {
  std::ostringstream out;
  UnitTester tester(out);
  bitboard_unit_test(tester);
  bitboard256_unit_test(tester);
  EXPECT_TRUE(tester.failed_lines().empty()) << out.str();
  // The total spans both functions. A check that is skipped leaves no failed line, so this number
  // is what notices it.
  EXPECT_EQ(tester.check_count(), 15);
  EXPECT_NE(out.str().find("[Bitboard] decrement(method)"), std::string::npos);
  EXPECT_NE(out.str().find("[Bitboard256] toBitboard"), std::string::npos);
}

}  // namespace board_self_tests_test
}  // namespace
}  // namespace engine
