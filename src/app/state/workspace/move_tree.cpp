#include "src/app/state/workspace/move_tree.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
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

// A record's id, by reference; hashed and compared as the id itself.
struct IdRef {
  const NodeId* id;
};
struct IdRefHash {
  std::size_t operator()(IdRef ref) const noexcept { return std::hash<NodeId>{}(*ref.id); }
};
struct IdRefEqual {
  bool operator()(IdRef a, IdRef b) const noexcept { return *a.id == *b.id; }
};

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

  // The members in the order a set of their ids gives, which is the order the snapshot's nodes are
  // added in. The set refers to the record's own ids, hashed as ids are, so it orders them as a set of
  // copies would without copying one; each member keeps its node, whether the walk has reached it and
  // its move text, so the walk looks each child up once.
  struct Member {
    const KifuNode* node;
    bool visited = false;
    std::optional<std::string> text;
  };
  std::unordered_map<IdRef, Member, IdRefHash, IdRefEqual> members;
  for (const auto& [id, node] : kifu.nodes()) {
    if (node.root_id == snapshot.root_id) members.emplace(IdRef{&id}, Member{&node, false, std::nullopt});
  }

  const KifuNode* root = kifu.node(snapshot.root_id);
  if (auto root_member = root != nullptr ? members.find(IdRef{&root->id}) : members.end();
      root_member != members.end()) {
    root_member->second.visited = true;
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
      auto found = members.find(IdRef{&frame.node->children[frame.next_child++]});
      if (found == members.end() || found->second.visited) continue;
      Member& member = found->second;
      member.visited = true;
      const KifuNode* child = member.node;
      // A node below the root without an action has nothing to show and no position to continue from.
      if (!child->last_action) continue;

      if (const auto* end = std::get_if<GameEnd>(&*child->last_action)) {
        member.text = tavum::shogi::notation::ki2::game_end_text(*end);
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
      member.text = std::move(text);
      stack.push_back(Frame{child, 0, true, move.to(), true});
    }
  }

  Nodes nodes;
  for (auto& [ref, member] : members) {
    const NodeId& id = *ref.id;
    SimpleTreeNode entry{id, std::move(member.text), member.node->children, std::nullopt};
    if (auto comment = kifu.comment_of(id)) entry.comment = std::string(*comment);
    nodes.emplace(id, std::move(entry));
  }
  snapshot.nodes = std::make_shared<const Nodes>(std::move(nodes));
  return snapshot;
}

}  // namespace tavum::app::state::workspace
