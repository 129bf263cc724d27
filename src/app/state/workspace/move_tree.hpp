// The move tree behind the kifu panel's tree diagram: every node of the current node's tree with its
// move in KI2 notation, its children and its comment.
//
//   MoveTreeSnapshot tree = MoveTreeSnapshot::build(kifu, current_id);
//   tree.nodes->at(tree.root_id).children;  // the root's children, main line first
//
// Building replays every move of the tree once; the legal workspace caches the result per tree root.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/record/kifu/kifu.hpp"
#include "src/record/kifu/types.hpp"
#include "tavum_json/describe.hpp"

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
  using Nodes = std::unordered_map<NodeId, SimpleTreeNode>;

  NodeId root_id;
  // Shared by the snapshots of one tree: a step hands the same nodes on (copying a long record's
  // hundred thousand of them was most of a snapshot). Never empty in a built snapshot.
  std::shared_ptr<const Nodes> nodes = std::make_shared<const Nodes>();
  NodeId current_id;
  // The compact JSON text of `nodes`, when the snapshot's maker keeps one: a tree of ten thousand
  // nodes is the same text at every step through it, and the compact writer puts this in instead
  // of writing (and sorting) every node again. Not part of the value; whoever changes `nodes` of a
  // snapshot that has it must reset it.
  std::shared_ptr<const std::string> nodes_text;

  // The tree holding `current_id`, which the record must hold: every node sharing its `root_id`.
  static MoveTreeSnapshot build(const Kifu& kifu, const NodeId& current_id);
  // The compact JSON text of a tree's nodes, as the snapshot writes them.
  static std::shared_ptr<const std::string> write_nodes(const Nodes& nodes);

  friend bool operator==(const MoveTreeSnapshot& a, const MoveTreeSnapshot& b) {
    return a.root_id == b.root_id && (a.nodes == b.nodes || *a.nodes == *b.nodes) && a.current_id == b.current_id;
  }
};

inline auto describe(json::type_tag<SimpleTreeNode>) {
  using N = SimpleTreeNode;
  return json::record<N>(
      {"SimpleTreeNode", "tavum_lib::app::state::workspace::move_tree", " ツリービュー用の軽量ノード"},
      json::field("id", &N::id).documented(" ノードID"),
      json::field("move_text", &N::move_text).documented(" 指し手文字列（KI2形式、ルートノードはNone）"),
      json::field("children", &N::children).documented(" 子ノードのID"),
      json::field("comment", &N::comment)
          .documented(" 棋譜コメント（非空の場合のみSome。空コメントはKifu側でキーごと削除されるためNone）"));
}

inline auto describe(json::type_tag<MoveTreeSnapshot>) {
  using T = MoveTreeSnapshot;
  return json::record<T>(
      {"MoveTreeSnapshot", "tavum_lib::app::state::workspace::move_tree",
       " 棋譜ツリーのスナップショット\n\n 現在のノードが属するツリー（本譜または継ぎ盤）のみを含む"},
      json::field("root_id", &T::root_id).documented(" ツリーのルートノードID"),
      json::field("nodes", &T::nodes).documented(" ノード集合"),
      json::field("current_id", &T::current_id).documented(" 現在のノードID"));
}

}  // namespace tavum::app::state::workspace

// Converters compiled once, in move_tree_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::workspace::SimpleTreeNode);
TAVUM_JSON_SEALED(tavum::app::state::workspace::MoveTreeSnapshot);
