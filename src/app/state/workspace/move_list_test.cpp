/*
 * Takes one list through a small branching record: a rebuild on the side line, one with an unknown
 * id, one at an inner node, and then the removal of a subtree the list is showing. The steps share
 * the record and the list, so each relies on the state left by the one before.
 */
#include "src/app/state/workspace/move_list.hpp"

#include <gtest/gtest.h>

#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/record/core/rules.hpp"

namespace tavum::app::state::workspace {
namespace {
namespace move_list_test {

using shogi::rules::Color;
using test_support::move;
using test_support::resign;

// The root leads to a, whose children are b and then side; b leads to the game end and side to
// side2.
TEST(MoveList, RebuildAndRemoval) {
  Kifu kifu{tavum::shogi::BoardSfen()};
  const NodeId root = kifu.root_id();
  const NodeId a = *kifu.add_action(root, move("7g7f"), {});
  const NodeId b = *kifu.add_action(a, move("3c3d"), {});
  const NodeId side = *kifu.add_action(a, move("8c8d"), {});
  const NodeId side2 = *kifu.add_action(side, move("2g2f"), {});
  const NodeId end = *kifu.add_action(b, resign(Color::Black), {});

  MoveListSnapshot list;
  list.rebuild(kifu, side2);
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.current_index, 3u);
  EXPECT_EQ(list.items[2].node_id, side);
  EXPECT_EQ(list.items[2].sibling_ids, (std::vector<NodeId>{b}));
  EXPECT_EQ(list.items[0].ply, 1u);
  // The root counts as ply 1, so the third move, side2, has ply 4.
  EXPECT_EQ(list.items[3].ply, 4u);

  const MoveListSnapshot before = list;
  list.rebuild(kifu, NodeId("unknown"));
  EXPECT_EQ(list, before);

  list.rebuild(kifu, a);
  ASSERT_EQ(list.items.size(), 4u);  // root, a, then first children to the game end
  EXPECT_EQ(list.current_index, 1u);
  EXPECT_TRUE(list.items.back().is_game_end);
  EXPECT_EQ(list.items.back().node_id, end);

  // Removing the next item after the current node: the list follows the parent's new first child.
  ASSERT_TRUE(kifu.remove_node(b));
  // Called after the record has dropped b: the list is cut at b's index 2, leaving the root and a,
  // then refilled with a's first child side and its child side2, giving 4 items again.
  list.refresh_after_removal(kifu, b);
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[2].node_id, side);
  EXPECT_TRUE(list.items[2].sibling_ids.empty());
  EXPECT_EQ(list.current_index, 1u);
}

}  // namespace move_list_test
}  // namespace
}  // namespace tavum::app::state::workspace
