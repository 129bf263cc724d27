// Long runs of the board-core checks against the rules model (label "slow").
#include <gtest/gtest.h>

#include <random>

#include "reference_checks.hpp"
#include "test_support.hpp"

namespace engine {
namespace {
namespace position_slow_test {

class EngineBoardSlow : public ::testing::Test {
 protected:
  Position pos;
  StateInfo root;
};

TEST_F(EngineBoardSlow, LegalityAgreesWithTheModelOnManyGames) {
  std::mt19937_64 rng(101);
  EXPECT_GT(testing::check_random_games(pos, root, rng, 80, 200), 12000);
}

TEST_F(EngineBoardSlow, LegalityAgreesWithTheModelOnManyPositions) {
  std::mt19937_64 rng(102);
  testing::check_random_positions(pos, root, rng, 6000);
}

TEST_F(EngineBoardSlow, LongRandomWalksRestoreEverything) {
  std::mt19937_64 rng(103);
  EXPECT_GT(testing::walk_random_games(pos, root, rng, 150, 250, 1000, 60), 60000);
}

}  // namespace position_slow_test
}  // namespace
}  // namespace engine
