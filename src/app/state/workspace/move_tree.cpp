#include "src/app/state/workspace/move_tree.hpp"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <variant>

#include "src/shogi/notation/ki2.hpp"
#include "src/shogi/position.hpp"

#include "tavum_log/fatal.hpp"

namespace tavum::app::state::workspace {

namespace {

using tavum::shogi::Position;
using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::KifuNode;

// The undo record `move` will leave, read off the position before it is made; false when the move
// cannot stand for one (no piece to move, or one that cannot promote).
bool record_of(const ::shogi::Position& position, const ::shogi::Move& move, ::shogi::MoveRecord& out) {
  if (const auto* drop = move.as_drop()) {
    out = ::shogi::MoveRecord(
        ::shogi::MoveRecord::Drop{drop->to, ::shogi::Piece{drop->piece_type, position.side_to_move()}});
    return true;
  }
  const auto& normal = *move.as_normal();
  const auto moving = position.piece_at(normal.from);
  if (!moving) return false;
  ::shogi::Piece placed = *moving;
  if (normal.promote) {
    const auto promoted = moving->promote();
    if (!promoted) return false;
    placed = *promoted;
  }
  out = ::shogi::MoveRecord(::shogi::MoveRecord::Normal{normal.from, normal.to, placed,
                                                        position.piece_at(normal.to), normal.promote});
  return true;
}

// One node on the walk's path: the position stands at it while its children are visited.
struct Frame {
  const KifuNode* node;
  std::size_t next_child = 0;
  bool after_move = false;                     // the node's action was a move (allows 同 for the next)
  std::optional<::shogi::Square> destination;  // where that move went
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

  // The members in the order a set of their ids gives, which is the order the snapshot's nodes are
  // added in; the node is kept beside its id so it is not looked up again.
  std::unordered_map<NodeId, const KifuNode*> members;
  for (const auto& [id, node] : kifu.nodes()) {
    if (node.root_id == snapshot.root_id) members.emplace(id, &node);
  }

  // Keyed by the record's own nodes, which stay put while the snapshot is built: no id is copied or hashed.
  std::unordered_map<const KifuNode*, std::string> texts;
  texts.reserve(members.size());
  const KifuNode* root = kifu.node(snapshot.root_id);
  if (root != nullptr && members.contains(root->id)) {
    // One position walked down and back up: a make and an unmake per node, no position copies.
    Position position = Position::from_board_sfen(kifu.start_position().sfen);
    std::unordered_set<const KifuNode*> visited{root};
    visited.reserve(members.size());
    std::vector<Frame> stack{Frame{root, 0, false, std::nullopt, false}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next_child >= frame.node->children.size()) {
        if (frame.acted) (void)position.unmake_action();
        stack.pop_back();
        continue;
      }
      const NodeId& child_id = frame.node->children[frame.next_child++];
      const KifuNode* child = kifu.node(child_id);
      if (child == nullptr || child->root_id != snapshot.root_id || !visited.insert(child).second) continue;
      // A node below the root without an action has nothing to show and no position to continue from.
      if (!child->last_action) continue;

      if (const auto* end = std::get_if<GameEnd>(&*child->last_action)) {
        texts.emplace(child, tavum::shogi::notation::ki2::game_end_text(*end));
        if (!position.make_action(*child->last_action)) continue;
        stack.push_back(Frame{child, 0, false, std::nullopt, true});
        continue;
      }
      const auto& move = std::get<::shogi::Move>(*child->last_action);
      ::shogi::MoveRecord record;
      if (!record_of(position.rules_position(), move, record)) continue;
      const bool allow_same = frame.after_move;
      const auto previous_to = frame.destination;
      std::string text = tavum::shogi::notation::ki2::move_text(record, position, allow_same, previous_to);
      if (!position.make_action(*child->last_action)) continue;  // a stored move that does not replay
      texts.emplace(child, std::move(text));
      stack.push_back(Frame{child, 0, true, move.to(), true});
    }
  }

  for (const auto& [id, node] : members) {
    SimpleTreeNode entry{id, std::nullopt, node->children, std::nullopt};
    if (auto text = texts.find(node); text != texts.end()) entry.move_text = std::move(text->second);
    if (auto comment = kifu.comment_of(id)) entry.comment = std::string(*comment);
    snapshot.nodes.emplace(id, std::move(entry));
  }
  return snapshot;
}

}  // namespace tavum::app::state::workspace
