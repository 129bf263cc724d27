#include "perft_crosscheck.hpp"

namespace engine::crosscheck {
namespace {
namespace perft_crosscheck_test {

TEST(PerftCrossCheck, RandomPositionsAtDepthThree) {
  expect_same_counts(random_positions(30, 20261216), 3);
  // Two fixed lines: the opened bishop diagonal with its promotion choices, and the matsuri position.
  expect_same_counts({"lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3",
                      "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1"},
                     2);
}

}  // namespace perft_crosscheck_test
}  // namespace
}  // namespace engine::crosscheck
