/*
 * Runs the book self-test and compares its whole output with one expected line.
 */
#include "self_test/book_self_tests.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {
namespace book_self_tests_test {

TEST(BookTools, TheSelfTestPasses) {
  std::ostringstream out;
  UnitTester tester(out);
  book_unit_test(tester);
  // Exact equality also pins the dot padding and rules out a second check.
  EXPECT_EQ(out.str(), "[BookTools] feed_position_string.........................................passed\n");
  EXPECT_TRUE(tester.failed_lines().empty());
}

}  // namespace book_self_tests_test
}  // namespace
}  // namespace engine
