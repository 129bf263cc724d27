/*
 * Runs the position self-test with random games switched on and checks that nothing failed and
 * that the perft, random-game and entering-king lines were printed.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board_test_support.hpp"
#include "self_test/board_self_tests.hpp"

namespace engine {
namespace {
namespace board_self_tests_slow_test {

TEST(SelfTestSlow, PositionTestPassesWithRandomGames) {
  std::ostringstream out;
  UnitTester tester(out);
  // Added before the run, because looking up a missing option ends the program; 3 games are enough
  // for the "game 3" line.
  tester.options().add("random_player_loop", Option(int64_t{3}, -1, 100000));
  position_unit_test(tester);
  EXPECT_TRUE(tester.failed_lines().empty()) << out.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("[Position::Perft::hirate] depth 6 = 547581517"), std::string::npos);
  EXPECT_NE(text.find("[Position::GamesOfRandomPlayer] game 3"), std::string::npos);
  EXPECT_NE(text.find("[Position::EnteringKing::EKR_27_POINT_H] handi4"), std::string::npos);
}

}  // namespace board_self_tests_slow_test
}  // namespace
}  // namespace engine
