/*
 * Holds a game record as a tree: nodes_ maps ids to nodes, linked through parent_id and children,
 * and a node's first child continues the main line. Comments and analyses sit in their own maps
 * under the same ids. add_action grows the tree by having move_cursor_to bring the one kept
 * position, cursor_, to the parent and playing the new action there before storing the node.
 * position_at works on a copy, starting from that position when it lies on the way. Since cursor_
 * points into nodes_, remove_subtree and reset_start_position drop it when it would no longer
 * match the tree.
 */
#include "src/record/kifu/kifu.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/fatal.hpp"

namespace tavum::shogi::kifu {
namespace {

constexpr std::string_view kLogTarget = "tavum_lib::shogi::kifu";

// Stops at the top of the range: 4294967295 stays as it is and does not wrap to 0.
constexpr std::uint32_t next_ply(std::uint32_t ply) {
  return ply == UINT32_MAX ? ply : ply + 1;
}

bool same_action(const KifuAction& a, const KifuAction& b) {
  return a == b;
}

// Calls `visit(id, node)` for each node of the main line, from the root to its end.
template <class Visit>
void walk_mainline(const Kifu& kifu, Visit&& visit) {
  // Points at an id stored inside the record, first the root's and then one in a children list, so
  // visit must not change the record during the walk.
  const NodeId* current = &kifu.root_id();
  while (true) {
    const KifuNode* current_node = kifu.node(*current);
    if (current_node == nullptr) log::fatal(kLogTarget, "Kifu::mainline_ids: a main-line node is not in the record");
    visit(*current, *current_node);
    if (current_node->children.empty()) return;
    current = &current_node->children.front();
  }
}

}  // namespace

// Creates the root. It has no parent_id and no last_action, and its id equals its root_id, which
// is how remove_node recognises it.
Kifu::Kifu(const BoardSfen& start) {
  NodeId root = NodeId::generate();
  KifuNode node;
  node.id = root;
  node.root_id = root;
  node.ply = start.ply();
  node.turn = start.turn();
  start_position_ = StartPosition{root, start};
  nodes_.emplace(root, std::move(node));
}

// Adds the moves as one line, each under the node before it. The first refused move ends the build
// and its error is returned; the partly built record is discarded.
std::expected<Kifu, KifuError> Kifu::from_moves(const BoardSfen& start,
                                                const std::vector<rules::Move>& moves) {
  Kifu kifu(start);
  NodeId parent = kifu.root_id();
  for (const auto& move : moves) {
    auto added = kifu.add_action(parent, KifuAction{move}, KifuTime{});
    if (!added) return std::unexpected(std::move(added.error()));
    parent = std::move(*added);
  }
  return kifu;
}

const KifuNode* Kifu::node(const NodeId& id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

std::optional<std::string_view> Kifu::comment_of(const NodeId& id) const {
  auto it = comment_.find(id);
  if (it == comment_.end()) return std::nullopt;
  return std::string_view(it->second);
}

// Returns the position at a node by playing the actions on the way to it, without changing
// cursor_. With the line R, A, B, C and the cursor on A, a request for C collects C and B,
// reverses them and plays B, C on a copy of the kept position. Only the cursor's end node is
// compared, so a request for a node above it starts from the start position.
std::expected<Position, KifuError> Kifu::replay_to(const NodeId& id) const {
  // Walk up to the root, or to the kept position when the node lies below it.
  std::vector<const KifuNode*> path;
  const NodeId* current = &id;
  bool from_cursor = false;
  while (true) {
    // Tested before the lookup, so a request for the cursor's own node leaves path empty and
    // returns a plain copy.
    if (cursor_ && cursor_->node() == *current) {
      from_cursor = true;
      break;
    }
    auto it = nodes_.find(*current);
    if (it == nodes_.end()) return std::unexpected(KifuError::node_not_found(*current));
    path.push_back(&it->second);
    if (!it->second.parent_id) break;
    current = &*it->second.parent_id;
  }
  std::reverse(path.begin(), path.end());

  Position position = from_cursor ? cursor_->position : Position::from_board_sfen(start_position_.sfen);
  // Without the kept position the topmost node is the root, whose own action is never played.
  const std::size_t first = from_cursor ? 0 : 1;
  for (std::size_t i = first; i < path.size(); ++i) {
    const KifuNode& step = *path[i];
    // A node without an action changes nothing on the board.
    if (!step.last_action) continue;
    auto made = position.make_action(*step.last_action);
    if (!made) {
      return std::unexpected(KifuError::illegal_action(step.parent_id.value_or(NodeId{}), *step.last_action,
                                                       std::string(position_error_name(made.error()))));
    }
  }
  return position;
}

// Brings cursor_ to the given node by the shortest way: back to the last node both lines share,
// then down. With the path R, A, B, C and a target D under A, down holds D and meet is 1; C and B
// are taken back, D is played, and the path becomes R, A, D. The path stores pointers to entries
// of nodes_, so those entries must keep their addresses while the map grows.
std::expected<void, KifuError> Kifu::move_cursor_to(Entry& entry) {
  if (!cursor_) {
    auto root = nodes_.find(root_id());
    if (root == nodes_.end()) return std::unexpected(KifuError::node_not_found(root_id()));
    // The root goes in with played set to false, as no action led to it, and at depth 0.
    Cursor start{
        {{&*root, false}}, {{&root->first, 0}}, Position::from_board_sfen(start_position_.sfen)};
    // The path can reach as deep as the record has room for (see reserve_nodes).
    start.depth.reserve(nodes_.bucket_count());
    start.path.reserve(nodes_.bucket_count());
    cursor_.emplace(std::move(start));
  }
  Cursor& cursor = *cursor_;
  // The nodes between the path and the node, from the node upwards. The root is always on the path, so
  // every node of a well-linked tree meets it.
  std::vector<Entry*> down;
  // This climb only reads the tree. A missing parent is reported before the position or the path
  // has been touched.
  Entry* current = &entry;
  std::size_t meet = 0;
  while (true) {
    if (auto on_path = cursor.depth.find(&current->first); on_path != cursor.depth.end()) {
      meet = on_path->second;
      break;
    }
    const auto& parent_id = current->second.parent_id;
    if (!parent_id) log::fatal(kLogTarget, "Kifu::add_action: a node does not lead to the root");
    down.push_back(current);
    auto it = nodes_.find(*parent_id);
    if (it == nodes_.end()) return std::unexpected(KifuError::node_not_found(*parent_id));
    current = &*it;
  }
  // Cuts the path down to the shared node, which stays at index meet. An action is taken back only
  // if entering the step played one; otherwise an earlier action would be undone by mistake.
  while (cursor.path.size() > meet + 1) {
    if (cursor.path.back().played && !cursor.position.unmake_action())
      log::fatal(kLogTarget, "unmake_action should succeed after make_action");
    // Must come before pop_back, since the key is reached through the step being removed.
    cursor.depth.erase(&cursor.path.back().entry->first);
    cursor.path.pop_back();
  }
  // down was filled from the target upwards, so it is played in reverse. A step joins path and
  // depth only after its action was accepted; on a refusal the three still agree and the cursor
  // stands on the last node reached.
  for (auto step = down.rbegin(); step != down.rend(); ++step) {
    // Bound by reference, so &key below is the address of the key inside the map and not of a
    // local copy.
    const auto& [key, node] = **step;
    if (node.last_action) {
      if (auto made = cursor.position.make_action(*node.last_action); !made) {
        return std::unexpected(KifuError::illegal_action(*node.parent_id, *node.last_action,
                                                         std::string(position_error_name(made.error()))));
      }
    }
    // The size before the push is the index the step is about to get.
    cursor.depth.emplace(&key, cursor.path.size());
    cursor.path.push_back({*step, node.last_action.has_value()});
  }
  return {};
}

std::expected<Position, KifuError> Kifu::position_at(const NodeId& id) const {
  return replay_to(id);
}

// An unknown id and a line that cannot be replayed both give std::nullopt; the KifuError is
// dropped.
std::optional<usi_protocol::EnginePosition> Kifu::usi_position_at(const NodeId& id) const {
  auto position = position_at(id);
  if (!position) return std::nullopt;
  std::string text = position->rules_position().to_usi_position();
  // Has to run before text is moved from in the return.
  std::string resolved = resolve_startpos(text);
  return usi_protocol::EnginePosition{std::move(text), std::move(resolved), {}};
}

// Returns the first match in child order. An unknown parent ends in log::fatal and not in
// std::nullopt, so callers need an id that is in the record.
std::optional<NodeId> Kifu::find_child_by_action(const NodeId& parent, const KifuAction& action) const {
  const KifuNode* parent_node = node(parent);
  if (parent_node == nullptr) log::fatal(kLogTarget, "Kifu::find_child_by_action: the parent is not in the record");
  for (const NodeId& child_id : parent_node->children) {
    const KifuNode* child = node(child_id);
    if (child == nullptr) log::fatal(kLogTarget, "Kifu::find_child_by_action: a listed child is not in the record");
    if (child->last_action && same_action(*child->last_action, action)) return child_id;
  }
  return std::nullopt;
}

// count is the number of nodes still to come, not the total. The cursor's index is enlarged as
// well, because a single line of that length would put each new node on the kept path.
void Kifu::reserve_nodes(std::size_t count) {
  nodes_.reserve(nodes_.size() + count);
  if (cursor_) cursor_->depth.reserve(cursor_->depth.size() + count);
}

// Adds a child under parent and returns its id. Nothing is stored until the action has been
// accepted, so a refusal leaves the tree as it was, though the cursor may have moved to the
// parent. An equal action already under parent is not looked for; find_child_by_action does that.
std::expected<NodeId, KifuError> Kifu::add_action(NodeId parent, KifuAction action, KifuTime time) {
  // A line read or played move by move grows from the node the last move added, the kept path's end:
  // found there without a look-up in the whole record.
  Entry* parent_entry = cursor_ && cursor_->node() == parent ? cursor_->path.back().entry : nullptr;
  if (parent_entry == nullptr) {
    auto found = nodes_.find(parent);
    if (found == nodes_.end()) return std::unexpected(KifuError::parent_not_found(std::move(parent)));
    parent_entry = &*found;
  }

  if (auto moved = move_cursor_to(*parent_entry); !moved) return std::unexpected(std::move(moved.error()));
  // Playing the action on the kept position checks it and, when accepted, leaves the position where the
  // new node stands; a refused action leaves the position unchanged.
  auto made = cursor_->position.make_action(action);
  if (!made) {
    return std::unexpected(KifuError::illegal_action(std::move(parent), std::move(action),
                                                     std::string(position_error_name(made.error()))));
  }

  NodeId id = NodeId::generate();
  KifuNode child;
  child.id = id;
  child.parent_id = std::move(parent);  // no longer needed here: the entry holds the parent
  KifuNode& parent_node = parent_entry->second;
  child.root_id = parent_node.root_id;
  child.last_action = std::move(action);
  child.ply = next_ply(parent_node.ply);
  child.turn = rules::flip(parent_node.turn);
  child.time = time;
  // Copies the id into the parent's list before the next line moves it into the map.
  parent_node.children.push_back(id);
  Entry& added = *nodes_.emplace(std::move(id), std::move(child)).first;
  // make_action has already put the kept position at the new node, so the path must gain it too.
  // It is marked as played so that move_cursor_to can take it back later.
  cursor_->depth.emplace(&added.first, cursor_->path.size());
  cursor_->path.push_back({&added, true});
  return added.first;
}

// An empty text removes the comment, so no empty comment is stored here. A call that would change
// nothing, such as clearing a missing comment or setting the same text, reports comment_unchanged.
std::expected<void, KifuError> Kifu::set_comment(NodeId id, std::string text) {
  if (!nodes_.contains(id)) return std::unexpected(KifuError::node_not_found(std::move(id)));
  auto it = comment_.find(id);
  if (text.empty()) {
    if (it == comment_.end()) return std::unexpected(KifuError::comment_unchanged());
    comment_.erase(it);
    return {};
  }
  if (it != comment_.end()) {
    if (it->second == text) return std::unexpected(KifuError::comment_unchanged());
    it->second = std::move(text);
    return {};
  }
  comment_.emplace(std::move(id), std::move(text));
  return {};
}

// An unknown id is ignored without an error.
void Kifu::set_time(const NodeId& id, KifuTime time) {
  auto it = nodes_.find(id);
  if (it != nodes_.end()) it->second.time = time;
}

// Moves a node among its siblings; index 0 makes it the first child and so the continuation of the
// main line below its parent. The root has no siblings and gets parent_not_found with its own id.
// The cursor stays valid, as the order of children does not affect the path to a node.
std::expected<void, KifuError> Kifu::set_child_index(NodeId id, std::size_t index) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return std::unexpected(KifuError::node_not_found(std::move(id)));
  if (!it->second.parent_id) return std::unexpected(KifuError::parent_not_found(std::move(id)));
  const NodeId parent_id = *it->second.parent_id;
  auto parent_it = nodes_.find(parent_id);
  if (parent_it == nodes_.end()) return std::unexpected(KifuError::parent_not_found(parent_id));
  auto& siblings = parent_it->second.children;
  auto found = std::find(siblings.begin(), siblings.end(), id);
  if (found == siblings.end())
    return std::unexpected(KifuError::node_not_in_parent_children(std::move(id), parent_id));
  const auto current = static_cast<std::size_t>(found - siblings.begin());
  if (current == index) return std::unexpected(KifuError::already_at_target_index(std::move(id), index));
  siblings.erase(found);
  // index counts positions after the node has been taken out, and is capped at the end. From A, B,
  // C, moving A to 2 leaves B, C and gives B, C, A; moving B to 9 is capped at 2 and gives A, C,
  // B.
  const std::size_t target = std::min(index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(target), std::move(id));
  return {};
}

// Replaces whatever analysis the node had, including one stored by set_game_analysis.
std::expected<void, KifuError> Kifu::set_review_analysis(NodeId id, EngineProfileName profile_name,
                                                         usi_protocol::SearchInfo search_info) {
  if (!nodes_.contains(id)) return std::unexpected(KifuError::node_not_found(std::move(id)));
  node_analyses_.insert_or_assign(
      std::move(id), NodeAnalysis{ReviewAnalysis{std::move(profile_name), std::move(search_info)}});
  return {};
}

std::expected<void, KifuError> Kifu::set_game_analysis(NodeId id, rules::Color color,
                                                       EngineProfileName profile_name,
                                                       usi_protocol::SearchInfo search_info, bool is_ponder) {
  if (!nodes_.contains(id)) return std::unexpected(KifuError::node_not_found(std::move(id)));
  // try_emplace keeps an existing entry, so storing one colour leaves the other colour's analysis
  // in place. A review analysis cannot hold sides and is replaced by an empty game analysis first.
  auto [it, inserted] = node_analyses_.try_emplace(std::move(id), GameAnalysis{});
  if (!std::holds_alternative<GameAnalysis>(it->second)) it->second = GameAnalysis{};
  auto& game = std::get<GameAnalysis>(it->second);
  GameSideAnalysis side{std::move(profile_name), std::move(search_info), is_ponder};
  (color == rules::Color::Black ? game.black : game.white) = std::move(side);
  return {};
}

std::expected<void, KifuError> Kifu::remove_node(NodeId id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return std::unexpected(KifuError::node_not_found(std::move(id)));
  if (it->second.id == it->second.root_id)
    return std::unexpected(KifuError::cannot_delete_root_node(std::move(id)));
  // The id passed on is this function's own copy. An id referring into the tree could vanish while
  // the nodes are being erased.
  remove_subtree(id);
  return {};
}

void Kifu::remove_subtree(const NodeId& id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return;

  // Gathers the subtree with an explicit stack, so a very long line does not deepen the call
  // stack. Nothing is erased until the ids are complete, because the children lists are still
  // needed to find them. The set also makes sure that an id met twice is expanded once.
  std::unordered_set<NodeId> collected;
  std::vector<NodeId> stack{id};
  while (!stack.empty()) {
    NodeId current = std::move(stack.back());
    stack.pop_back();
    if (!collected.insert(current).second) continue;
    auto found = nodes_.find(current);
    if (found == nodes_.end()) continue;
    for (const NodeId& child : found->second.children)
      stack.push_back(child);
  }

  if (it->second.parent_id) {
    auto parent_it = nodes_.find(*it->second.parent_id);
    if (parent_it != nodes_.end()) {
      std::erase_if(parent_it->second.children,
                    [&](const NodeId& child) { return collected.contains(child); });
    }
  }
  // The kept path points at the nodes about to go; a node on it that goes takes the path's end with it
  // in a well-linked tree, but the whole path is checked so that no pointer outlives its node.
  const auto goes = [&](const Cursor::Step& step) { return collected.contains(step.entry->first); };
  if (cursor_ && std::ranges::any_of(cursor_->path, goes))
    cursor_.reset();
  for (const NodeId& gone : collected) {
    comment_.erase(gone);
    node_analyses_.erase(gone);
    nodes_.erase(gone);
  }
}

// Gives the root a new start position while keeping its id. The nodes below it go, as their
// actions were checked against the old position.
void Kifu::reset_start_position(const BoardSfen& start) {
  const NodeId root = root_id();
  auto root_it = nodes_.find(root);
  if (root_it == nodes_.end()) log::fatal(kLogTarget, "Kifu::reset_start_position: the root is not in the record");
  // A copy, because remove_subtree erases entries from the root's own list while this loop runs.
  const std::vector<NodeId> children = root_it->second.children;
  for (const NodeId& child : children)
    remove_subtree(child);

  root_it = nodes_.find(root);
  root_it->second.children.clear();
  root_it->second.ply = start.ply();
  root_it->second.turn = start.turn();
  root_it->second.time = KifuTime{};
  node_analyses_.erase(root);
  start_position_.sfen = start;
  // Needed even when the root had no children: a cursor standing on the root would still hold the
  // old position.
  cursor_.reset();
}

std::vector<NodeId> Kifu::mainline_ids() const {
  std::vector<NodeId> ids;
  walk_mainline(*this, [&](const NodeId& id, const KifuNode&) { ids.push_back(id); });
  return ids;
}

// For a root followed by two moves and a game end, the indexes are 0 to 3 and the result is 2.
std::uint32_t Kifu::mainline_length() const {
  // The index along the main line of its last node that is not a game end (the root, at 0, never is).
  std::uint32_t length = 0;
  std::uint32_t index = 0;
  walk_mainline(*this, [&](const NodeId&, const KifuNode& node) {
    if (!(node.last_action && std::holds_alternative<GameEnd>(*node.last_action))) length = index;
    ++index;
  });
  return length;
}

// Returns the last node on the way from the root to id that is still on the main line; for a node
// on the main line that is id itself. If R has the children A and B, asking for B gives R, and
// asking for A gives A. An unknown id, a broken link or a chain that ends elsewhere than at the
// root gives std::nullopt.
std::optional<NodeId> Kifu::mainline_divergence(const NodeId& id) const {
  if (!nodes_.contains(id)) return std::nullopt;
  std::vector<const KifuNode*> path;
  const NodeId* current = &id;
  while (true) {
    const KifuNode* current_node = node(*current);
    if (current_node == nullptr) return std::nullopt;
    path.push_back(current_node);
    if (!current_node->parent_id) break;
    current = &*current_node->parent_id;
  }
  if (path.back()->id != root_id()) return std::nullopt;
  // path runs from the node up to the root; walk it downwards while each step is a first child.
  std::size_t at = path.size() - 1;
  while (at > 0) {
    const KifuNode& here = *path[at];
    const KifuNode& next = *path[at - 1];
    if (here.children.empty() || here.children.front() != next.id) break;
    --at;
  }
  return path[at]->id;
}

// Finds the nearest ancestor with two or more children. The search starts at the parent, so
// branches at the node itself do not count.
std::optional<NodeId> Kifu::previous_branch_point(const NodeId& id) const {
  const KifuNode* current = node(id);
  if (current == nullptr) return std::nullopt;
  while (current->parent_id) {
    const KifuNode* parent = node(*current->parent_id);
    if (parent == nullptr) return std::nullopt;
    if (parent->children.size() >= 2) return parent->id;
    current = parent;
  }
  return std::nullopt;
}

// cursor_ is left out: it depends on which node was worked on last, not on what the record
// contains. Ids do take part, so two records built from the same moves differ when their generated
// ids differ.
bool operator==(const Kifu& a, const Kifu& b) {
  return a.start_position_ == b.start_position_ && a.nodes_ == b.nodes_ &&
         a.king_display_ == b.king_display_ && a.game_rules_ == b.game_rules_ &&
         a.game_info_ == b.game_info_ && a.comment_ == b.comment_ && a.node_analyses_ == b.node_analyses_;
}

}  // namespace tavum::shogi::kifu
