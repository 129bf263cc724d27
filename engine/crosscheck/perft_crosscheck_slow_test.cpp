/*
 * Checks the engine's perft against the rules library on 300 random-game positions, repeatable
 * through the fixed seed.
 */
#include "perft_crosscheck.hpp"

namespace engine::crosscheck {
namespace {
namespace perft_crosscheck_slow_test {

TEST(PerftCrossCheckSlow, ThreeHundredRandomPositionsAtDepthThree) {
  expect_same_counts(random_positions(300, 20261217), 3);
}

}  // namespace perft_crosscheck_slow_test
}  // namespace
}  // namespace engine::crosscheck
