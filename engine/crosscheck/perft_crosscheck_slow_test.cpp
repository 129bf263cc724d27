#include "perft_crosscheck.hpp"

namespace engine::crosscheck {
namespace {

TEST(PerftCrossCheckSlow, ThreeHundredRandomPositionsAtDepthThree) {
  expect_same_counts(random_positions(300, 20261217), 3);
}

}  // namespace
}  // namespace engine::crosscheck
