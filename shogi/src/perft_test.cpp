#include "shogi/perft.hpp"

#include <gtest/gtest.h>

namespace shogi {
namespace {

constexpr const char* EVEN_GAME = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

TEST(Perft, EvenGameStartToDepthFour) {
  auto position = Position::from_sfen(EVEN_GAME);
  ASSERT_TRUE(position);
  const std::string before = position->to_sfen();
  constexpr std::uint64_t expected[] = {1, 30, 900, 25470, 719731};
  for (unsigned depth = 0; depth <= 4; ++depth) {
    EXPECT_EQ(perft(*position, depth), expected[depth]) << "depth " << depth;
  }
  EXPECT_EQ(position->to_sfen(), before);
  EXPECT_EQ(position->move_history().size(), 0u);
}

}  // namespace
}  // namespace shogi
