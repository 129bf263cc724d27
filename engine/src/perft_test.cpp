#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "board_test_support.hpp"

namespace engine {
namespace {
namespace perft_test {

struct PerftCase {
  std::string_view sfen;
  int depth;
  uint64_t nodes;
};

class PerftCounts : public ::testing::TestWithParam<PerftCase> {};

std::string depth_name(const ::testing::TestParamInfo<PerftCase>& info) {
  return "depth" + std::to_string(info.param.depth);
}

// The leaf counts of the legal move trees (unpromoted moves included) are the board core's regression
// signature: a change to the generators' rules or order shows here first.
TEST_P(PerftCounts, MatchKnownCount) {
  const PerftCase& c = GetParam();
  core_testing::TestPosition t(c.sfen);
  const std::string before = t.pos.sfen(t.pos.game_ply);
  EXPECT_EQ(t.pos.perft(c.depth), c.nodes) << c.sfen << " depth " << c.depth;
  EXPECT_TRUE(t.pos.pos_is_ok());
  EXPECT_EQ(t.pos.sfen(t.pos.game_ply), before);  // the position is left as it was
}

INSTANTIATE_TEST_SUITE_P(EvenGame, PerftCounts,
                         ::testing::Values(PerftCase{core_testing::HIRATE, 1, 30},
                                           PerftCase{core_testing::HIRATE, 2, 900},
                                           PerftCase{core_testing::HIRATE, 3, 25470},
                                           PerftCase{core_testing::HIRATE, 4, 719731},
                                           PerftCase{core_testing::HIRATE, 5, 19861490}),
                         depth_name);
INSTANTIATE_TEST_SUITE_P(Matsuri, PerftCounts,
                         ::testing::Values(PerftCase{core_testing::MATSURI, 1, 207},
                                           PerftCase{core_testing::MATSURI, 2, 28684},
                                           PerftCase{core_testing::MATSURI, 3, 4809015}),
                         depth_name);

TEST(Perft, NoLegalMoveGivesZero) {
  core_testing::TestPosition mated("8k/8G/9/9/9/9/9/9/4K3L w - 1");
  EXPECT_EQ(mated.pos.perft(1), 0u);
  EXPECT_EQ(mated.pos.perft(3), 0u);
}

}  // namespace perft_test
}  // namespace
}  // namespace engine
