// A record with a 100,000-ply line: everything that walks the tree must do so without deep recursion.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "src/record/core/rules.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::shogi::kifu {
namespace {
namespace kifu_slow_test {

// Each side's rook steps aside and back, so four plies restore the board and the cycle can be
// repeated for as long as the test likes.
constexpr std::array<std::string_view, 4> kShuffle = {"2h3h", "8b7b", "3h2h", "7b8b"};
constexpr std::uint32_t kPlies = 100'000;

TEST(KifuSlowTest, AVeryLongLineLoadsSavesAndIsWalked) {
  Kifu kifu{BoardSfen{}};
  NodeId parent = kifu.root_id();
  NodeId halfway;
  for (std::uint32_t i = 0; i < kPlies; ++i) {
    auto added = kifu.add_action(parent, KifuAction{*rules::Move::from_usi(kShuffle[i % 4])}, KifuTime{});
    ASSERT_TRUE(added.has_value());
    parent = *added;
    // i + 1 plies are played by now, so this is the node after 50,000 of them: a multiple of four,
    // hence the start position's board again, where 7g7f is legal.
    if (i + 1 == kPlies / 2) halfway = parent;  // Black to move there
  }
  auto branch = kifu.add_action(halfway, KifuAction{*rules::Move::from_usi("7g7f")}, KifuTime{});
  ASSERT_TRUE(branch.has_value());

  const std::string text = kifu.serialize();
  auto loaded = Kifu::from_json(text);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(*loaded == kifu);

  EXPECT_EQ(loaded->mainline_ids().size(), kPlies + 1);
  EXPECT_EQ(loaded->mainline_length(), kPlies);
  EXPECT_EQ(loaded->mainline_divergence(parent), parent);
  // The branch is a second child of `halfway`, so its variation leaves there; for the last node
  // that same parent is the nearest branch point, 50,000 levels up.
  EXPECT_EQ(loaded->mainline_divergence(*branch), halfway);
  EXPECT_EQ(loaded->previous_branch_point(parent), halfway);
  // The root has ply 1, so 100,000 moves lead to 100,001.
  EXPECT_EQ(loaded->node(parent)->ply, kPlies + 1);
  auto position = loaded->position_at(*branch);
  ASSERT_TRUE(position.has_value());

  // The long line and the branch both hang below this child, so one call removes 100,001 nodes and
  // leaves the root.
  const NodeId first = loaded->node(loaded->root_id())->children.front();
  ASSERT_TRUE(loaded->remove_node(first).has_value());
  EXPECT_EQ(loaded->nodes().size(), 1u);
}

// 100,000 children of one node load, each found in its parent's list without a search through it
// (kifu_bench's BM_LoadSiblings times it).
TEST(KifuSlowTest, AHundredThousandSiblingsLoad) {
  // Each move is legal from the start and is added 25,000 times; equal actions still become
  // separate children.
  constexpr std::array<std::string_view, 4> kFirstMoves = {"7g7f", "2g2f", "5i4h", "9g9f"};
  constexpr std::size_t kChildren = 100'000;
  Kifu kifu{BoardSfen{}};
  for (std::size_t i = 0; i < kChildren; ++i) {
    auto added =
        kifu.add_action(kifu.root_id(), KifuAction{*rules::Move::from_usi(kFirstMoves[i % 4])}, KifuTime{});
    ASSERT_TRUE(added.has_value());
  }
  auto loaded = Kifu::from_json(kifu.serialize());
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(*loaded == kifu);
  EXPECT_EQ(loaded->node(loaded->root_id())->children.size(), kChildren);
}

}  // namespace kifu_slow_test
}  // namespace
}  // namespace tavum::shogi::kifu
