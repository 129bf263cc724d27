/*
 * Drives the opening and the closing of a run separately, with string streams and a local
 * UnitTester, so the engine's self-tests do not run. The first test feeds words in and compares
 * the printed text and the stored options; the second records checks by hand and compares the
 * summary.
 */
#include "engine/unit_test_command.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {
namespace unit_test_command_test {

// The words of one run and the three values expected after it, in printing order.
struct SettingsCase {
  std::string words;
  int64_t random_player_loop, auto_player_loop, auto_player_depth;
};

TEST(UnitTestCommand, SettingsComeFromTheWordsAndBecomeTheTestersOptions) {
  const std::vector<SettingsCase> cases = {
      {"", 0, 0, 6},
      {"random_player_loop 3", 3, 0, 6},
      {"foo auto_player_depth 4", 0, 0, 4},
      {"auto_player_loop -2 random_player_loop 9 auto_player_depth 1", 9, -2, 1},
      {"auto_player_depth", 0, 0, 6},                         // a name at the end keeps its value
      {"random_player_loop x auto_player_depth 2", 0, 0, 6},  // no number: 0, and the reading ends
      {"auto_player_depth 5 random_player_loop", 0, 0, 5},
  };
  for (const SettingsCase& c : cases) {
    std::istringstream words(c.words);
    std::ostringstream out;
    UnitTester tester(out);
    start_unit_tests(words, tester, out);
    EXPECT_EQ(out.str(), "=== Start UnitTest ===\nrandom_player_loop : " + std::to_string(c.random_player_loop) +
                             "\nauto_player_loop   : " + std::to_string(c.auto_player_loop) +
                             "\nauto_player_depth  : " + std::to_string(c.auto_player_depth) + "\n")
        << c.words;
    // Printing and storing are separate steps in start_unit_tests, so the options are checked
    // apart from the text.
    EXPECT_EQ(tester.options()["random_player_loop"].int_value(), c.random_player_loop) << c.words;
    EXPECT_EQ(tester.options()["auto_player_loop"].int_value(), c.auto_player_loop) << c.words;
    EXPECT_EQ(tester.options()["auto_player_depth"].int_value(), c.auto_player_depth) << c.words;
  }
}

TEST(UnitTestCommand, TheSummaryCountsAndListsTheFailures) {
  std::ostringstream run;
  UnitTester tester(run);
  tester.test("a", true);
  std::ostringstream all_passed;
  finish_unit_tests(tester, all_passed);
  EXPECT_EQ(all_passed.str(),
            "=== Summary UnitTest ===\nSummary : 1 / 1 passed.\n-> Passed all UnitTests.\n=== Finish UnitTest === \n");

  // The same tester goes on, so the counts add up: one earlier pass and these three checks make 4,
  // of which two fail, leaving 2 / 4.
  tester.test("b", false);
  tester.test("c", true);
  tester.test("d", false);
  std::ostringstream some_failed;
  finish_unit_tests(tester, some_failed);
  // Four characters and 69 dots put the verdict after 73 columns; the line break is added by
  // finish_unit_tests.
  const std::string b = "[] b" + std::string(69, '.') + "failed";
  const std::string d = "[] d" + std::string(69, '.') + "failed";
  EXPECT_EQ(some_failed.str(), "=== Summary UnitTest ===\nSummary : 2 / 4 passed.\nError List : \n" + b + "\n" + d +
                                   "\n=== Finish UnitTest === \n");
  // Each failed line was printed in the run too.
  EXPECT_NE(run.str().find(b + "\n"), std::string::npos);
}

}  // namespace unit_test_command_test
}  // namespace
}  // namespace engine
