/*
 * Runs the utilities' self-test and checks its count, its failures and its nested section labels.
 */
#include "self_test/misc_self_tests.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace engine {
namespace {
namespace misc_self_tests_test {

TEST(MiscSelfTest, EveryCheckPassesInItsSection) {
  std::ostringstream out;
  UnitTester tester(out);
  misc_unit_test(tester);
  // Eight path checks and four string checks; a check added to the self-test must be counted here
  // too.
  EXPECT_EQ(tester.check_count(), 12);
  EXPECT_TRUE(tester.failed_lines().empty()) << out.str();
  EXPECT_NE(out.str().find("[Misc::Path::Combine] Absolute Path UNC..."), std::string::npos);
  EXPECT_NE(out.str().find("[Misc::StringExtension] Split..."), std::string::npos);
}

}  // namespace misc_self_tests_test
}  // namespace
}  // namespace engine
