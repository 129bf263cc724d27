#include "shogi/perft.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace shogi {
namespace {
namespace perft_test {

using test_support::EVEN_GAME;

// Computed by a static initializer of this program, before main: the attack tables are complete by then.
const std::uint64_t MOVES_AT_STATIC_INITIALIZATION = [] {
  auto position = Position::from_sfen(EVEN_GAME);
  return position ? perft(*position, 1) : 0;
}();

TEST(Perft, TablesAreReadyForStaticInitializers) {
  EXPECT_EQ(MOVES_AT_STATIC_INITIALIZATION, 30u);
}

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

TEST(Perft, OrdersMovesAndKeepsOnlyLegalOnes) {
  // Black in check from a rook on its file: only the king's steps off the file and the block remain.
  auto position = Position::from_sfen("4r4/9/9/9/9/9/9/9/4K4 b G 1");
  ASSERT_TRUE(position);
  std::vector<std::string> texts;
  for (const Move& move : legal_moves(*position))
    texts.push_back(move.to_usi());
  EXPECT_EQ(texts, (std::vector<std::string>{"5i4h", "5i4i", "5i6h", "5i6i", "G*5b", "G*5c", "G*5d", "G*5e",
                                             "G*5f", "G*5g", "G*5h"}));
}

}  // namespace perft_test
}  // namespace
}  // namespace shogi
