#include "src/app/state/workspace/move_tree.hpp"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <variant>

#include "src/record/core/rules.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/notation/ki2.hpp"
#include "tavum_log/fatal.hpp"

namespace tavum::app::state::workspace {

namespace {

using tavum::shogi::Position;
using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::KifuNode;

// The undo record `move` will leave, read off the position before it is made; false when the move
// cannot stand for one (no piece to move, or one that cannot promote).
bool record_of(const shogi::rules::Position& position, const shogi::rules::Move& move,
               shogi::rules::MoveRecord& out) {
  if (const auto* drop = move.as_drop()) {
    out = shogi::rules::MoveRecord(shogi::rules::MoveRecord::Drop{
        drop->to, shogi::rules::Piece{drop->piece_type, position.side_to_move()}});
    return true;
  }
  const auto& normal = *move.as_normal();
  const auto moving = position.piece_at(normal.from);
  if (!moving) return false;
  shogi::rules::Piece placed = *moving;
  if (normal.promote) {
    const auto promoted = moving->promote();
    if (!promoted) return false;
    placed = *promoted;
  }
  out = shogi::rules::MoveRecord(shogi::rules::MoveRecord::Normal{normal.from, normal.to, placed,
                                                        position.piece_at(normal.to), normal.promote});
  return true;
}

// One node on the walk's path: the position stands at it while its children are visited.
struct Frame {
  const KifuNode* node;
  std::size_t next_child = 0;
  bool after_move = false;                     // the node's action was a move (allows 同 for the next)
  std::optional<shogi::rules::Square> destination;  // where that move went
  bool acted = false;                          // an action was made on the position to reach the node
};

}  // namespace

MoveTreeSnapshot MoveTreeSnapshot::build(const Kifu& kifu, const NodeId& current_id) {
  const KifuNode* current = kifu.node(current_id);
  if (current == nullptr) {
    tavum::log::fatal("tavum_lib::app::state::workspace::move_tree",
                      "MoveTreeSnapshot::build: the current node is not in the record");
  }
  MoveTreeSnapshot snapshot;
  snapshot.root_id = current->root_id;
  snapshot.current_id = current_id;

  // The snapshot's own map is the only table the build fills: the walk looks each child up once in
  // the record and once where its entry goes, which also tells a child already reached (a record
  // listing one twice) from a new one. The pass over the record that adds the members the walk cannot
  // reach runs only when the walk did not reach every node of the record (a record of one tree, the
  // usual one, is then not read a second time).
  const NodeId& tree_root = snapshot.root_id;
  Nodes nodes;
  nodes.reserve(kifu.nodes().size());
  // The member's entry, or none when the walk has reached it already.
  auto enter = [&](const KifuNode& node) -> SimpleTreeNode* {
    auto [place, added] = nodes.try_emplace(node.id);
    if (!added) return nullptr;
    SimpleTreeNode& entry = place->second;
    entry.id = node.id;
    entry.children = node.children;
    if (auto comment = kifu.comment_of(node.id)) entry.comment = std::string(*comment);
    return &entry;
  };

  const KifuNode* root = kifu.node(tree_root);
  if (root != nullptr && root->root_id == tree_root) {
    (void)enter(*root);
    // One position walked down and back up: a make and an unmake per node, no position copies.
    Position position = Position::from_board_sfen(kifu.start_position().sfen);
    std::vector<Frame> stack{Frame{root, 0, false, std::nullopt, false}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next_child >= frame.node->children.size()) {
        if (frame.acted) (void)position.unmake_action();
        stack.pop_back();
        continue;
      }
      // Only the record's nodes of this tree are members.
      const KifuNode* child = kifu.node(frame.node->children[frame.next_child++]);
      if (child == nullptr || child->root_id != tree_root) continue;
      SimpleTreeNode* member = enter(*child);
      if (member == nullptr) continue;
      // A node below the root without an action has nothing to show and no position to continue from.
      if (!child->last_action) continue;

      if (const auto* end = std::get_if<GameEnd>(&*child->last_action)) {
        member->move_text = tavum::shogi::notation::ki2::game_end_text(*end);
        if (!position.make_action(*child->last_action)) continue;
        stack.push_back(Frame{child, 0, false, std::nullopt, true});
        continue;
      }
      const auto& move = std::get<shogi::rules::Move>(*child->last_action);
      shogi::rules::MoveRecord record;
      if (!record_of(position.rules_position(), move, record)) continue;
      const bool allow_same = frame.after_move;
      const auto previous_to = frame.destination;
      std::string text = tavum::shogi::notation::ki2::move_text(record, position, allow_same, previous_to);
      if (!position.make_action(*child->last_action)) continue;  // a stored move that does not replay
      member->move_text = std::move(text);
      stack.push_back(Frame{child, 0, true, move.to(), true});
    }
  }
  // Members no walk from the root reaches keep their place in the tree, without a move text.
  if (nodes.size() < kifu.nodes().size()) {
    for (const auto& [id, node] : kifu.nodes()) {
      if (node.root_id == tree_root) (void)enter(node);
    }
  }
  snapshot.nodes = std::make_shared<const Nodes>(std::move(nodes));
  return snapshot;
}

}  // namespace tavum::app::state::workspace
