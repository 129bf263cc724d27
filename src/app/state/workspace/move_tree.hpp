// The move tree behind the kifu panel's tree diagram: every node of the current node's tree with its
// move in KI2 notation, its children and its comment.
//
//   MoveTreeSnapshot tree = MoveTreeSnapshot::build(kifu, current_id);
//   tree.nodes.at(tree.root_id).children;  // the root's children, main line first
//
// Building replays every move of the tree once; the legal workspace caches the result per tree root.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/shogi/kifu/mod.hpp"
#include "src/shogi/kifu/types.hpp"

namespace tavum::app::state::workspace {

using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;

struct SimpleTreeNode {
  NodeId id;
  std::optional<std::string> move_text;  // absent at the root
  std::vector<NodeId> children;
  std::optional<std::string> comment;  // absent when the record has none (it never stores empty ones)

  friend bool operator==(const SimpleTreeNode&, const SimpleTreeNode&) = default;
};

struct MoveTreeSnapshot {
  NodeId root_id;
  std::unordered_map<NodeId, SimpleTreeNode> nodes;
  NodeId current_id;

  // The tree holding `current_id`, which the record must hold: every node sharing its `root_id`.
  static MoveTreeSnapshot build(const Kifu& kifu, const NodeId& current_id);

  friend bool operator==(const MoveTreeSnapshot&, const MoveTreeSnapshot&) = default;
};

}  // namespace tavum::app::state::workspace
