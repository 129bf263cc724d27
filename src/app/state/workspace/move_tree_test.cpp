/*
 * Checks the move tree built from a record: which nodes it holds, their move texts, comments,
 * child order and current node. Each test grows a `Kifu` by adding actions to known nodes, keeps
 * the returned ids, passes record and chosen node to `MoveTreeSnapshot::build`, and looks the ids
 * up in the result.
 */
#include "src/app/state/workspace/move_tree.hpp"

#include <gtest/gtest.h>

#include "src/app/state/workspace/legal/test_support.hpp"
#include "src/app/state/workspace/move_list.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/notation/ki2.hpp"

namespace tavum::app::state::workspace {
namespace {
namespace move_tree_test {

using shogi::rules::Color;
using test_support::move;
using test_support::resign;

TEST(MoveTree, RootOnly) {
  Kifu kifu{tavum::shogi::BoardSfen()};
  ASSERT_TRUE(kifu.set_comment(kifu.root_id(), "開始"));
  const auto tree = MoveTreeSnapshot::build(kifu, kifu.root_id());
  EXPECT_EQ(tree.root_id, kifu.root_id());
  EXPECT_EQ(tree.current_id, kifu.root_id());
  ASSERT_EQ(tree.nodes->size(), 1u);
  const auto& root = tree.nodes->at(kifu.root_id());
  // The root is the start position, so no move led to it and its text stays absent.
  EXPECT_FALSE(root.move_text);
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ(root.comment, "開始");
}

TEST(MoveTree, TextsRecaptureAndGameEnd) {
  Kifu kifu{tavum::shogi::BoardSfen()};
  const NodeId a = *kifu.add_action(kifu.root_id(), move("7g7f"), {});
  const NodeId b = *kifu.add_action(a, move("3c3d"), {});
  const NodeId c = *kifu.add_action(b, move("8h2b+"), {});
  const NodeId d = *kifu.add_action(c, move("3a2b"), {});
  const NodeId end = *kifu.add_action(d, resign(Color::White), {});
  const NodeId side = *kifu.add_action(kifu.root_id(), move("2g2f"), {});
  // The current node is `d`, not the later resignation, so the tree must also hold what lies
  // beyond the current node.
  const auto tree = MoveTreeSnapshot::build(kifu, d);
  // The root, the five nodes from `a` to `end`, and `side`.
  EXPECT_EQ(tree.nodes->size(), 7u);
  EXPECT_EQ(tree.current_id, d);
  EXPECT_EQ(tree.nodes->at(a).move_text, "☗７六歩");
  // 3a2b takes back on the square 8h2b+ has just reached, so the text names no square but says 同.
  EXPECT_EQ(tree.nodes->at(d).move_text->find("同"), 3u);  // ☗ or ☖ is three bytes
  EXPECT_EQ(tree.nodes->at(end).move_text, tavum::shogi::notation::ki2::game_end_text(
                                              std::get<tavum::shogi::kifu::GameEnd>(resign(Color::White))));
  EXPECT_TRUE(tree.nodes->at(end).children.empty());
  EXPECT_EQ(tree.nodes->at(side).move_text, "☗２六歩");
  // Children keep the order they were added in.
  EXPECT_EQ(tree.nodes->at(kifu.root_id()).children, (std::vector<NodeId>{a, side}));
}

}  // namespace move_tree_test
}  // namespace
}  // namespace tavum::app::state::workspace
