/*
 * Pins the tester's exact output: the joined section names, the padding and the result word. The
 * same lines are compared with the stored failures, which carry no newline. The last tests cover
 * the option table, including the lookup of a name that was not added.
 */
#include "self_test/unit_tester.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {
namespace unit_tester_test {

TEST(UnitTester, LinesArePaddedToTheResultColumn) {
  std::ostringstream out;
  UnitTester tester(out);
  tester.push_section("Position");
  tester.push_section("legality");
  tester.test("make_move(SQ_77, SQ_76) is pseudo_legal == true", true);
  // Popping between the checks makes the second line carry the outer section alone.
  tester.pop_section();
  tester.test("broken", false);
  tester.pop_section();

  const std::string first = "[Position::legality] make_move(SQ_77, SQ_76) is pseudo_legal == true";
  const std::string second = "[Position] broken";
  const std::string expected = first + std::string(73 - first.size(), '.') + "passed\n" + second +
                               std::string(73 - second.size(), '.') + "failed\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(tester.check_count(), 2);
  ASSERT_EQ(tester.failed_lines().size(), 1u);
  EXPECT_EQ(tester.failed_lines()[0], second + std::string(73 - second.size(), '.') + "failed");
}

TEST(UnitTester, LabelsArePaddedTo73Columns) {
  struct Case {
    std::vector<std::string> sections;
    std::string text;
    bool passed;
    std::string line;
  };
  const std::string long_text(70, 'x');
  // The dots make up the difference to 73: "[] alone" has 8 characters and gets 65, "[A::B::C] t"
  // has 11 and gets 62. With no open section the brackets stay, empty.
  const std::vector<Case> cases = {
      {{}, "alone", true, "[] alone" + std::string(65, '.') + "passed"},
      {{"Bitboard256"}, "toBitboard", true, "[Bitboard256] toBitboard" + std::string(49, '.') + "passed"},
      {{"A", "B", "C"}, "t", false, "[A::B::C] t" + std::string(62, '.') + "failed"},
      // 73 characters exactly, and more: no dots.
      {{"S"}, std::string(69, 'y'), true, "[S] " + std::string(69, 'y') + "passed"},
      {{"S"}, long_text, false, "[S] " + long_text + "failed"},
  };
  for (const Case& c : cases) {
    // A fresh tester for each case keeps sections and failed lines from carrying over.
    std::ostringstream out;
    UnitTester tester(out);
    for (const std::string& s : c.sections) tester.push_section(s);
    tester.test(c.text, c.passed);
    EXPECT_EQ(out.str(), c.line + "\n") << c.text;
    EXPECT_EQ(tester.failed_lines(), c.passed ? std::vector<std::string>{} : std::vector<std::string>{c.line});
  }
}

TEST(UnitTester, OptionsIgnoreLetterCase) {
  std::ostringstream out;
  UnitTester tester(out);
  tester.options().add("random_player_loop", Option(int64_t{12}, -1, 100000));
  tester.options().add("Flag", Option(true));
  // Added in lower case and read in mixed case; a true flag reads as 1 through int_value.
  EXPECT_EQ(tester.options()["Random_Player_Loop"].int_value(), 12);
  EXPECT_EQ(tester.options()["flag"].int_value(), 1);
  EXPECT_EQ(Option(false).int_value(), 0);
  EXPECT_EQ(Option(int64_t{-3}, -10, 10).int_value(), -3);
}

TEST(UnitTesterDeathTest, MissingOptionStopsTheProgram) {
  // This style starts the test binary anew for the child process instead of merely forking, which
  // is sturdier when threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::ostringstream out;
  UnitTester tester(out);
  // The lookup exits with status 1 rather than inserting a default as std::map would, so options
  // must be added before a self-test reads them.
  EXPECT_EXIT((void)tester.options()["random_player_loop"], ::testing::ExitedWithCode(1), "");
}

}  // namespace unit_tester_test
}  // namespace
}  // namespace engine
