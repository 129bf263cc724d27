/*
 * Keeps a shogi record, the rules position, the board shown and the list of moves in step while a
 * user plays, steps, jumps and edits. Changes of place go through play and take_back, which move
 * the position first and then the board by the same move record. The current node is a row index
 * into the move list, so stepping along the line moves only that index. Operations that can fail
 * midway save the state first and restore it on failure. Snapshots are read from the same state;
 * their costly parts are cached and renewed by version counters or by explicit invalidation.
 */
#include "src/app/state/workspace/legal/legal_workspace.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/record/core/piece_types.hpp"
#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::workspace::legal {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::workspace::legal";
// From this many nodes a snapshot that must build the move tree builds it on a thread of its own.
constexpr std::size_t kTreeBesideListNodes = 20'000;

using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::KifuError;
using tavum::shogi::kifu::KifuNode;

// An empty action, such as a start node has, counts as no game end.
bool is_game_end(const std::optional<KifuAction>& action) {
  return action && std::holds_alternative<GameEnd>(*action);
}

}  // namespace

// The tree of the current node's tree, and the written text of the tree's nodes and of the move
// list's items: stepping through a long record changes neither, and writing them again at every
// snapshot was most of what a snapshot cost.
struct LegalWorkspace::MoveTreeCache {
  struct Tree {
    NodeId root_id;
    std::shared_ptr<const MoveTreeSnapshot::Nodes> nodes;
    std::shared_ptr<const std::string> nodes_text;  // written at the first snapshot that needs it
  };
  // The text of the rows of one version of the line (every change of the rows counts one).
  struct ListText {
    std::uint64_t line_version = 0;
    std::shared_ptr<const std::string> text;
  };
  // The main line's length at one revision of the record, for a line that is not the main line.
  struct MainlineLength {
    std::uint64_t kifu_revision = 0;
    std::uint32_t length = 0;
  };
  // One lock for the tree and one for the rest: a snapshot that builds a long record's tree on one
  // thread writes its list's text on another meanwhile.
  std::mutex tree_mutex;
  std::optional<Tree> tree;
  // Guards both list and mainline_length. It is not recursive, so code holding it must not call
  // list_snapshot or mainline_length, which lock it themselves.
  std::mutex line_mutex;
  std::optional<ListText> list;
  std::optional<MainlineLength> mainline_length;
};

// ---- Making a workspace ----

LegalWorkspace::LegalWorkspace(Kifu kifu, Position position, Board board, bool is_flipped, bool changed)
    : kifu_(std::move(kifu)),
      position_(std::move(position)),
      board_(std::move(board)),
      move_tree_cache_(std::make_unique<MoveTreeCache>()),
      is_flipped_(is_flipped),
      changed_(changed) {}

// The move members and the destructor are defaulted here because the unique_ptr needs the complete
// MoveTreeCache to delete it. A moved-from workspace has lost its cache, so it must be assigned
// again before it is asked for a snapshot.
LegalWorkspace::LegalWorkspace(LegalWorkspace&&) noexcept = default;
LegalWorkspace& LegalWorkspace::operator=(LegalWorkspace&&) noexcept = default;
LegalWorkspace::~LegalWorkspace() = default;

LegalWorkspace LegalWorkspace::create(Kifu kifu, bool is_flipped) {
  tavum::log::trace(kLogTarget, "LegalWorkspace::new: creating from raw Kifu");
  return from_context(WorkspaceContext{std::move(kifu), is_flipped, false});
}

// The position is set up from the start node's board text and the board from that position, so the
// two agree from the beginning. Everything needed from context.kifu is read before it is moved
// away, and the start id is copied for the same reason. Building the line last gives the workspace
// its current row.
LegalWorkspace LegalWorkspace::from_context(WorkspaceContext context) {
  tavum::log::trace(kLogTarget, "LegalWorkspace::from_context: creating from context");
  Position position = Position::from_board_sfen(context.kifu.start_position().sfen);
  Board board = Board::from_position(position.rules_position());
  const NodeId start = context.kifu.start_position().node_id;
  LegalWorkspace workspace(std::move(context.kifu), std::move(position), std::move(board), context.is_flipped,
                           context.changed);
  workspace.kifu_revision_ = context.kifu_revision;
  workspace.rebuild_line(start);
  return workspace;
}

// The copy is made at the start node and then walked to the current one, so its position and move
// history are replayed and not copied. It begins with an empty cache and keeps the changed flag
// and the record revision.
LegalWorkspace LegalWorkspace::copy() const {
  LegalWorkspace copy = from_context(WorkspaceContext{kifu_, is_flipped_, changed_, kifu_revision_});
  if (current_node_id() != copy.current_node_id()) {
    (void)copy.navigate(current_node_id(), NavigationAnimationMode::None);
  }
  return copy;
}

// ---- Steps ----

LegalWorkspace::Saved LegalWorkspace::save(Rows rows) const {
  Saved saved{position_, board_, move_list_.current_index, std::nullopt};
  // The rows of a long line are costly to copy, so they are saved only when the operation may
  // rebuild the line. Otherwise restore puts back just the row index, which is enough while the
  // rows stay the same.
  if (rows == Rows::MayChange) saved.move_list = move_list_;
  return saved;
}

// Puts back the position, the board and the current row, but not the record: a caller that has
// already added a node must remove it itself. Restored rows count as a new line version although
// they equal the earlier ones, because a version number must never stand for two different sets of
// rows.
void LegalWorkspace::restore(Saved saved) {
  position_ = std::move(saved.position);
  board_ = std::move(saved.board);
  if (saved.move_list) {
    move_list_ = std::move(*saved.move_list);
    line_changed();
  }
  move_list_.current_index = saved.current_index;
}

// To be called after every change of the rows. The new version makes list_snapshot write the text
// again, and the facts are worked out anew because they refer to row numbers.
void LegalWorkspace::line_changed() {
  ++line_version_;
  work_out_line_facts();
}

// Works out in one pass what each snapshot would otherwise have to search for. With siblings at
// rows 2 and 4, where row 2 is a first child and row 4 is not, first_branch_row is 2 and
// mainline_rows is 4, so rows 0 to 3 are on the main line. A first_branch_row of 0 means no
// branch, as row 0 is never tested; mainline_rows stays 0 when the line does not begin at the
// record's root.
void LegalWorkspace::work_out_line_facts() {
  const auto& items = move_list_.items;
  LineFacts facts;
  for (std::size_t row = 1; row < items.size() && facts.first_branch_row == 0; ++row) {
    if (!items[row].sibling_ids.empty()) facts.first_branch_row = row;
  }
  if (!items.empty() && items.front().node_id == kifu_.root_id()) {
    facts.mainline_rows = 1;
    // An only child is its parent's first; a row with siblings is looked up.
    for (; facts.mainline_rows < items.size(); ++facts.mainline_rows) {
      const MoveListItem& item = items[facts.mainline_rows];
      if (item.sibling_ids.empty()) continue;
      const KifuNode* parent = kifu_.node(items[facts.mainline_rows - 1].node_id);
      if (parent == nullptr || parent->children.empty() || parent->children.front() != item.node_id) break;
    }
  }
  line_facts_ = facts;
}

void LegalWorkspace::rebuild_line(const NodeId& id) {
  move_list_.rebuild(kifu_, id);
  line_changed();
}

// Applies an action to the position, which decides whether it is legal, and then mirrors a move on
// the board from the record the position has just appended. A game end leaves the pieces alone. If
// the board fails, the position has already moved on, so the caller must restore its saved state.
// The selection and the promotion dialog belong to the earlier position and are cleared.
std::expected<void, WorkspaceError> LegalWorkspace::play(const KifuAction& action,
                                                         std::string_view operation) {
  if (auto made = position_.make_action(action); !made) return std::unexpected(WorkspaceError(made.error()));
  if (std::holds_alternative<shogi::rules::Move>(action)) {
    const auto& history = position_.rules_position().move_history();
    if (auto applied = board_.apply_move_record(history.back()); !applied) {
      return std::unexpected(WorkspaceError::internal(fmt::format(
          "Board could not follow the move of the Position in {}: {}", operation, applied.error().debug())));
    }
  }
  board_.selected_square.reset();
  board_.promotion_dialog.reset();
  return {};
}

// The reverse of play: a game end is taken off the position alone, a move off the position and the
// board. As with play, a failure of the board leaves the position changed and the caller has to
// restore.
std::expected<void, WorkspaceError> LegalWorkspace::take_back(std::string_view operation) {
  if (position_.game_end()) {
    (void)position_.unmake_action();
  } else {
    const auto& history = position_.rules_position().move_history();
    if (history.empty()) return std::unexpected(WorkspaceError(tavum::shogi::PositionError::NoMoveHistory));
    // Copied, not referenced, because unmake_action removes this entry from the history before the
    // board needs it.
    const shogi::rules::MoveRecord record = history.back();
    if (auto undone = position_.unmake_action(); !undone)
      return std::unexpected(WorkspaceError(undone.error()));
    if (auto reverted = board_.revert_move_record(record); !reverted) {
      return std::unexpected(
          WorkspaceError::internal(fmt::format("Board could not take back the move of the Position in {}: {}",
                                               operation, reverted.error().debug())));
    }
  }
  board_.selected_square.reset();
  board_.promotion_dialog.reset();
  return {};
}

// Moves only the index when the node is on the line, so the rows, their version and their kept
// text survive. A node off the line makes the line be built again through it.
void LegalWorkspace::move_current_to(const NodeId& id) {
  if (auto index = move_list_.find_near(id, move_list_.current_index)) {
    move_list_.current_index = *index;
  } else {
    rebuild_line(id);
  }
}

// Plays one step down to a direct child of the current node. The parent check matters because the
// child's action is only meaningful from its own parent's position.
std::expected<void, WorkspaceError> LegalWorkspace::step_to_child(const NodeId& child_id) {
  const KifuNode* child = kifu_.node(child_id);
  if (child == nullptr || !child->last_action || child->parent_id != current_node_id()) {
    return std::unexpected(WorkspaceError::internal(
        fmt::format("navigate: the path node {} is not a child of the current node", child_id.text())));
  }
  if (auto played = play(*child->last_action, "navigate"); !played) {
    // Internal errors pass through as they are. A refusal by the position is turned into an
    // internal error too, since an action stored in the record was expected to be playable.
    if (played.error().get_if<WorkspaceError::InternalError>()) return played;
    return std::unexpected(
        WorkspaceError::internal(fmt::format("navigate: the action of the path node {} was refused: {}",
                                             child_id.text(), played.error().debug())));
  }
  move_current_to(child_id);
  return {};
}

std::expected<void, WorkspaceError> LegalWorkspace::step_to_parent(std::string_view operation) {
  // The list runs from the root of the current node's tree, so the row above is the parent: no
  // look-up in the record, which in a long record is most of what a step back costs.
  if (move_list_.current_index > 0) {
    if (auto undone = take_back(operation); !undone) return undone;
    --move_list_.current_index;
    return {};
  }
  // At row 0 there is no row above, so the record is asked for the parent. A root has none, and
  // the error is returned before anything is taken back.
  const KifuNode* current = kifu_.node(current_node_id());
  if (current == nullptr || !current->parent_id || kifu_.node(*current->parent_id) == nullptr) {
    return std::unexpected(WorkspaceError::internal(fmt::format(
        "{}: the current node {} has no parent in the record", operation, current_node_id().text())));
  }
  const NodeId parent = *current->parent_id;
  if (auto undone = take_back(operation); !undone) return undone;
  move_current_to(parent);
  return {};
}

// Compares every square and every count of pieces in hand. Whose turn it is does not enter here;
// is_consistent checks that against the current node.
bool LegalWorkspace::board_mirrors_position() const {
  const shogi::rules::Position& rules = position_.rules_position();
  for (std::uint8_t index = 0; index < Square::COUNT; ++index) {
    const Square square{index};
    const auto& cell = board_.cell(square);
    const auto piece = rules.piece_at(square);
    if (cell.has_value() != piece.has_value()) return false;
    if (cell && cell->piece != *piece) return false;
  }
  for (Color color : shogi::rules::ALL_COLORS) {
    for (HandPieceType kind : tavum::shogi::kHandPieceTypes) {
      if (board_.hand_count(color, kind) != rules.hand_count(color, tavum::shogi::to_piece_type(kind)))
        return false;
    }
  }
  return true;
}

bool LegalWorkspace::is_consistent() const {
  if (!board_mirrors_position()) return false;
  const KifuNode* current = kifu_.node(current_node_id());
  return current != nullptr && current->turn == position_.turn();
}

std::expected<void, WorkspaceError> LegalWorkspace::check_consistency(std::string_view operation) const {
  if (is_consistent()) return {};
  tavum::log::error(kLogTarget, "invalid workspace state was detected!!");
  return std::unexpected(
      WorkspaceError::internal(fmt::format("Board and Position mismatch in {}", operation)));
}

// The revision goes up with every change of the record, which makes the kept main line length
// stale. With tree_changed false the kept tree and the line facts stay as they are.
void LegalWorkspace::record_changed(bool tree_changed) {
  changed_ = true;
  ++kifu_revision_;
  if (!tree_changed) return;
  invalidate_move_tree_cache();
  // The shape may have changed under the line's rows (an edit through kifu_for_edit); the rows
  // themselves, and so their text, did not.
  work_out_line_facts();
}

void LegalWorkspace::mark_record_changed(bool tree_changed) {
  record_changed(tree_changed);
}

// ---- Operations ----

std::expected<void, WorkspaceError> LegalWorkspace::make_action(const KifuAction& action,
                                                                std::optional<KifuTime> time) {
  // Refused before save, so that nothing is copied for an action that cannot be played.
  if (position_.game_end())
    return std::unexpected(WorkspaceError(tavum::shogi::PositionError::GameAlreadyEnded));
  Saved saved = save(Rows::MayChange);
  if (auto played = play(action, "make_action"); !played) {
    restore(std::move(saved));
    return played;
  }
  const NodeId current = current_node_id();
  // An action already recorded below the current node is followed, not added twice. The record,
  // its revision and the changed flag then stay as they were, and the time passed in is not used.
  if (auto existing = kifu_.find_child_by_action(current, action)) {
    move_current_to(*existing);
    if (auto checked = check_consistency("make_action"); !checked) {
      restore(std::move(saved));
      return checked;
    }
    return {};
  }

  // The board and the position are checked before the record grows, so that a failure adds nothing.
  if (!board_mirrors_position()) {
    restore(std::move(saved));
    tavum::log::error(kLogTarget, "invalid workspace state was detected!!");
    return std::unexpected(WorkspaceError::internal("Board and Position mismatch in make_action"));
  }
  auto added = kifu_.add_action(current, action, time.value_or(KifuTime{}));
  if (!added) {
    restore(std::move(saved));
    return std::unexpected(WorkspaceError::internal(fmt::format(
        "make_action: the record refused an action the Position accepted: {}", added.error().message())));
  }
  // The current row is still the parent at this point, so is_consistent would compare the wrong
  // node's turn. The new child's turn is compared directly instead.
  const KifuNode* child = kifu_.node(*added);
  if (child == nullptr || child->turn != position_.turn()) {
    // The node just added is taken out again before the rest is restored. No revision has been
    // counted yet, so none has to be taken back.
    kifu_.remove_subtree(*added);
    restore(std::move(saved));
    tavum::log::error(kLogTarget, "invalid workspace state was detected!!");
    return std::unexpected(WorkspaceError::internal("Board and Position mismatch in make_action"));
  }
  record_changed(true);
  rebuild_line(*added);
  return {};
}

// Steps to the parent without touching the record or the rows after it, so the move taken back is
// still on the line. A game end can be undone even when no move was played before it.
std::expected<void, WorkspaceError> LegalWorkspace::undo() {
  if (!position_.game_end() && position_.rules_position().move_history().empty()) {
    return std::unexpected(WorkspaceError(tavum::shogi::PositionError::NoMoveHistory));
  }
  Saved saved = save(Rows::MayChange);
  auto stepped = step_to_parent("undo");
  if (stepped) stepped = check_consistency("undo");
  if (!stepped) restore(std::move(saved));
  return stepped;
}

// Walks up from both ends to the common ancestor, keeping the ids below it on the target's side: the
// path is followed by id, so two siblings with equal actions cannot be confused.
std::optional<std::vector<NodeId>> LegalWorkspace::path_through_common_ancestor(const NodeId& from,
                                                                                 const KifuNode& target,
                                                                                 std::size_t& steps_up) const {
  const KifuNode* a = kifu_.node(from);
  const KifuNode* b = &target;
  if (a == nullptr || a->root_id != b->root_id) return std::nullopt;
  std::vector<NodeId> path;
  steps_up = 0;
  for (std::size_t guard = 0; a->id != b->id; ++guard) {
    // Each round climbs one node on one side, so a sound record needs fewer rounds than this. The
    // limit ends the walk if parent links ever form a loop.
    if (guard > 2 * kifu_.nodes().size()) return std::nullopt;
    // The deeper side climbs, and on equal plies the from side does. From ply 5 to a target at ply
    // 4 with the common ancestor at ply 2, the from side climbs 5, 4, 3, 2 and steps_up is 3; the
    // target side collects its nodes at plies 4 and 3, which are reversed into playing order
    // afterwards.
    if (a->ply >= b->ply) {
      if (!a->parent_id) return std::nullopt;
      a = kifu_.node(*a->parent_id);
      ++steps_up;
    } else {
      if (!b->parent_id || !b->last_action) return std::nullopt;
      path.push_back(b->id);
      b = kifu_.node(*b->parent_id);
    }
    if (a == nullptr || b == nullptr) return std::nullopt;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Finds the way first, walks it up and then down one step at a time, and then settles what the
// board may animate. A missing target or path is reported before anything moves; later failures
// restore the saved state. The record itself is never changed, so node pointers stay good
// throughout.
std::expected<void, WorkspaceError> LegalWorkspace::navigate(const NodeId& target,
                                                             NavigationAnimationMode mode) {
  const KifuNode* target_node = kifu_.node(target);
  if (target_node == nullptr) return std::unexpected(WorkspaceError(KifuError::node_not_found(target)));
  const NodeId from = current_node_id();
  const auto lca_not_found = [&] {
    return std::unexpected(WorkspaceError(WorkspaceError::NavigationLcaNotFound{from, target}));
  };

  std::vector<NodeId> path;
  std::size_t steps_up = 0;
  const std::size_t at = move_list_.current_index;
  const auto index = move_list_.find_near(target, at);
  // From row 5 to row 8 the path is rows 6, 7 and 8 with no step up. From row 5 to row 3 steps_up
  // is 2 and the loop adds nothing.
  if (index) {
    // On the current line (a jump along the move list) the rows between are the path, and only the
    // current row moves.
    if (*index < at) steps_up = at - *index;
    for (std::size_t i = at + 1; i <= *index; ++i) path.push_back(move_list_.items[i].node_id);
  } else if (auto walked = path_through_common_ancestor(from, *target_node, steps_up)) {
    path = std::move(*walked);
  } else {
    return lca_not_found();
  }

  Saved saved = save(index ? Rows::Kept : Rows::MayChange);
  // Moves the saved state out, so it can be used once; each use returns from navigate at once.
  const auto fail = [&](std::expected<void, WorkspaceError> failed) {
    restore(std::move(saved));
    return failed;
  };
  for (std::size_t i = 0; i < steps_up; ++i) {
    if (auto stepped = step_to_parent("navigate"); !stepped) return fail(std::move(stepped));
  }
  for (const NodeId& id : path) {
    if (auto stepped = step_to_child(id); !stepped) return fail(std::move(stepped));
  }

  // True only when the target is the direct parent of the node the walk began at. Standard mode
  // then leaves the board as the step back left it, while AlwaysForward replays the target's move.
  const bool one_step_back = kifu_.node(from)->parent_id == target;
  if (is_game_end(target_node->last_action) || mode == NavigationAnimationMode::None) {
    board_.clear_animation_cache();
  } else if (mode == NavigationAnimationMode::AlwaysForward ||
             (mode == NavigationAnimationMode::Standard && !one_step_back)) {
    if (!target_node->last_action) {
      board_.clear_animation_cache();
    } else {
      // Stepping out of the target and into it again makes its own move the last change on the
      // board, whichever way the walk arrived. A target without an action has nothing to replay,
      // hence the branch above.
      if (auto back = step_to_parent("navigate"); !back) return fail(std::move(back));
      if (auto forward = step_to_child(target); !forward) return fail(std::move(forward));
    }
  }
  if (auto checked = check_consistency("navigate"); !checked) return fail(std::move(checked));
  return {};
}

std::expected<void, WorkspaceError> LegalWorkspace::remove_node(const NodeId& target) {
  const KifuNode* node = kifu_.node(target);
  if (node == nullptr) return std::unexpected(WorkspaceError(KifuError::node_not_found(target)));
  if (!node->parent_id) return std::unexpected(WorkspaceError(WorkspaceError::CannotDeleteRoot{}));
  const NodeId parent = *node->parent_id;
  // Only rows up to the current one matter: if the target is among them, the current node is the
  // target or lies below it and must leave before the removal. With the target at row 4 and the
  // current row 7, the workspace goes to row 3; with the current row 2 it stays.
  for (std::size_t i = 0; i <= move_list_.current_index && i < move_list_.items.size(); ++i) {
    if (move_list_.items[i].node_id == target) {
      if (auto moved = navigate(parent, NavigationAnimationMode::None); !moved) return moved;
      break;
    }
  }
  if (auto removed = kifu_.remove_node(target); !removed)
    return std::unexpected(WorkspaceError(removed.error()));
  record_changed(true);
  move_list_.refresh_after_removal(kifu_, target);
  line_changed();
  return {};
}

// Does nothing when the current node is already on the main line or no divergence is found. The
// line is built again after the jump because navigate keeps the old rows when its target is among
// them.
std::expected<void, WorkspaceError> LegalWorkspace::return_to_mainline() {
  const NodeId current = current_node_id();
  const auto divergence = kifu_.mainline_divergence(current);
  if (!divergence || *divergence == current) return {};
  if (auto moved = navigate(*divergence, NavigationAnimationMode::Standard); !moved) return moved;
  rebuild_line(*divergence);
  return {};
}

// Having no earlier branch point is a success that changes nothing.
std::expected<void, WorkspaceError> LegalWorkspace::return_to_previous_branch() {
  const auto branch = kifu_.previous_branch_point(current_node_id());
  if (!branch) return {};
  return navigate(*branch, NavigationAnimationMode::Standard);
}

// The time is held both in the record and in the current row, so both are written. The row change
// calls for new list text, while the kept tree is left in place.
void LegalWorkspace::set_current_node_time(KifuTime time) {
  const NodeId current = current_node_id();
  kifu_.set_time(current, time);
  move_list_.items[move_list_.current_index].time = time;
  line_changed();
  record_changed(false);
}

// Drops the kept tree but not the text of the rows, since no row is changed.
std::expected<void, WorkspaceError> LegalWorkspace::set_comment(const NodeId& id, std::string text) {
  if (auto set = kifu_.set_comment(id, std::move(text)); !set)
    return std::unexpected(WorkspaceError(set.error()));
  record_changed(true);
  return {};
}

// Reordering children can change which of them comes first, and with it the main line. The current
// id is copied before the rebuild, so that it does not depend on the rows being replaced.
std::expected<void, WorkspaceError> LegalWorkspace::set_child_index(const NodeId& id, std::size_t index) {
  if (auto set = kifu_.set_child_index(id, index); !set) return std::unexpected(WorkspaceError(set.error()));
  record_changed(true);
  // The line shown may have run through the moved child; show the line through the current node again.
  rebuild_line(NodeId(current_node_id()));
  return {};
}

// ---- Move tree ----

MoveTreeSnapshot LegalWorkspace::move_tree_snapshot(const NodeId& current_id) const {
  const KifuNode* current = kifu_.node(current_id);
  if (current == nullptr) return MoveTreeSnapshot::build(kifu_, current_id);  // stops: not in the record
  // Held through the build, so a second caller for the same tree waits and then shares the result.
  std::lock_guard lock(move_tree_cache_->tree_mutex);
  auto& cached = move_tree_cache_->tree;
  if (!cached || cached->root_id != current->root_id) {
    MoveTreeSnapshot built = MoveTreeSnapshot::build(kifu_, current_id);
    built.nodes_text = MoveTreeSnapshot::write_nodes(*built.nodes);
    // The cache and the snapshot share the nodes and text through shared pointers, so a snapshot
    // handed out outlives an invalidation. One tree is kept at a time: asking for a node under
    // another root replaces it.
    cached = MoveTreeCache::Tree{built.root_id, built.nodes, built.nodes_text};
    return built;
  }
  if (!cached->nodes_text) cached->nodes_text = MoveTreeSnapshot::write_nodes(*cached->nodes);
  return MoveTreeSnapshot{cached->root_id, cached->nodes, current_id, cached->nodes_text};
}

MoveListSnapshot LegalWorkspace::move_list_snapshot() const {
  return list_snapshot(ListRows::Copied);
}

// The text is written from the rows alone, without the current index, so stepping along the line
// reuses it. With TextOnly the returned rows are empty but the text still covers the full line.
MoveListSnapshot LegalWorkspace::list_snapshot(ListRows rows) const {
  MoveListSnapshot list = rows == ListRows::Copied
                              ? move_list_
                              : MoveListSnapshot{{}, move_list_.current_index, nullptr};
  std::lock_guard lock(move_tree_cache_->line_mutex);
  auto& cached = move_tree_cache_->list;
  if (!cached || cached->line_version != line_version_) {
    cached = MoveTreeCache::ListText{line_version_, MoveListSnapshot::write_items(move_list_.items)};
  }
  list.items_text = cached->text;
  return list;
}

std::uint32_t LegalWorkspace::mainline_length() const {
  const auto& items = move_list_.items;
  if (line_facts_.mainline_rows == items.size()) {
    // The line is the whole main line: its last row that is not a game end (the start never is).
    std::size_t last = items.size() - 1;
    while (last > 0 && items[last].is_game_end) --last;
    // Rows are numbered from the start position, so the last row's index is the number of moves. A
    // start, three moves and a game end make five rows; the loop goes from index 4 back to 3, and
    // the length is 3.
    return static_cast<std::uint32_t>(last);
  }
  std::lock_guard lock(move_tree_cache_->line_mutex);
  auto& cached = move_tree_cache_->mainline_length;
  if (!cached || cached->kifu_revision != kifu_revision_) {
    cached = MoveTreeCache::MainlineLength{kifu_revision_, kifu_.mainline_length()};
  }
  return cached->length;
}

// Tells build_snapshot whether a thread is worth starting. A node that is not in the record counts
// as kept, as there is no tree to build for it.
bool LegalWorkspace::move_tree_kept(const NodeId& current_id) const {
  const KifuNode* current = kifu_.node(current_id);
  std::lock_guard lock(move_tree_cache_->tree_mutex);
  const auto& cached = move_tree_cache_->tree;
  return current == nullptr || (cached && cached->root_id == current->root_id && cached->nodes_text);
}

// Only the tree needs dropping by hand; the list text and the main line length are checked against
// their version numbers when read.
void LegalWorkspace::invalidate_move_tree_cache() const {
  std::lock_guard lock(move_tree_cache_->tree_mutex);
  move_tree_cache_->tree.reset();
}

// ---- Snapshot ----

WorkspaceSnapshot LegalWorkspace::build_snapshot(bool with_analyses, ListRows rows) const {
  const NodeId& current = current_node_id();
  WorkspaceSnapshot snapshot;
  snapshot.kifu =
      KifuSnapshot{kifu_.start_position(),
                   kifu_.king_display(),
                   kifu_.game_rules(),
                   kifu_.game_info(),
                   with_analyses ? kifu_.node_analyses() : decltype(KifuSnapshot::node_analyses){},
                   mainline_length()};
  snapshot.board = board_;
  // A long record's tree, when it is not kept, is built and written beside the list's text: at its
  // open each was a fifth of the time. A short one's costs less than starting a thread.
  std::future<MoveTreeSnapshot> tree;
  if (kifu_.nodes().size() >= kTreeBesideListNodes && !move_tree_kept(current)) {
    // The task borrows this and current, which is sound because the future is waited for before
    // the function ends: by get below, or by its destructor if writing the list throws. Both
    // threads only read the record, and they take different locks.
    tree = std::async(std::launch::async, [this, &current] { return move_tree_snapshot(current); });
  }
  snapshot.move_list = list_snapshot(rows);
  snapshot.move_tree = tree.valid() ? tree.get() : move_tree_snapshot(current);
  snapshot.turn = position_.turn();
  if (auto comment = kifu_.comment_of(current)) snapshot.current_comment = std::string(*comment);
  snapshot.changed = changed_;
  snapshot.kifu_revision = kifu_revision_;
  snapshot.is_flipped = is_flipped_;
  // A game end comes after the last move, so it is reported in its place.
  if (position_.game_end()) {
    snapshot.last_move = tavum::shogi::ExtendedMoveRecord(*position_.game_end());
  } else if (const auto& history = position_.rules_position().move_history(); !history.empty()) {
    snapshot.last_move = tavum::shogi::ExtendedMoveRecord(history.back());
  }
  // Both flags follow from comparing the row with the line facts, without a walk through the
  // record. With mainline_rows 4 and first_branch_row 2, row 3 is on the main line and has a
  // branch point behind it, while row 4 is off the main line.
  const std::size_t row = move_list_.current_index;
  snapshot.is_on_mainline = row < line_facts_.mainline_rows;
  snapshot.has_previous_branch_point = line_facts_.first_branch_row != 0 && row >= line_facts_.first_branch_row;
  return snapshot;
}

WorkspaceSnapshot LegalWorkspace::snapshot() const {
  return build_snapshot(true, ListRows::Copied);
}

WorkspaceSnapshot LegalWorkspace::snapshot_without_analyses() const {
  return build_snapshot(false, ListRows::Copied);
}

std::size_t LegalWorkspace::snapshot_json_size() const {
  // The rows' text stands in for the rows: copying a long line's rows only to count their kept text
  // was a tenth of a long record's open.
  return json_size(build_snapshot(true, ListRows::TextOnly));
}

}  // namespace tavum::app::state::workspace::legal
