// `LegalWorkspace`: a game record with the position at its current node, shown on a `Board`. Only
// legal actions enter it. It keeps four views of one state in step (the record, the position, the
// board with piece ids and the current line) and caches the move tree of the current node's tree.
//
//   auto workspace = LegalWorkspace::create(std::move(kifu), /*is_flipped=*/false);
//   workspace.make_action(KifuAction{*::shogi::Move::from_usi("7g7f")}, std::nullopt);
//   workspace.navigate(workspace.kifu().root_id(), NavigationAnimationMode::Standard);
//   WorkspaceSnapshot snapshot = workspace.snapshot();
//
// Changes need exclusive access; `snapshot`, `move_tree_snapshot` and `invalidate_move_tree_cache`
// need only shared access (the tree cache has a mutex of its own). A failed operation leaves the
// workspace as it was before the call, a failed consistency check included.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "src/app/state/workspace/board.hpp"
#include "src/app/state/workspace/workspace_error.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/app/state/workspace/move_list.hpp"
#include "src/app/state/workspace/move_tree.hpp"
#include "src/record/kifu/kifu.hpp"
#include "src/record/kifu/position.hpp"

namespace tavum::app::state::workspace {

// What a legal workspace is made from, and what the free workspace keeps to roll back.
struct WorkspaceContext {
  Kifu kifu;
  bool is_flipped = false;
  bool changed = false;
  // A record rebuilt from a running workspace keeps counting its revisions from there.
  std::uint64_t kifu_revision = 0;
};

namespace legal {

using tavum::shogi::Position;
using tavum::shogi::kifu::KifuAction;

class LegalWorkspace {
 public:
  // A freshly loaded or new record, not changed; the workspace stands at the start node.
  static LegalWorkspace create(Kifu kifu, bool is_flipped);
  // A record handed over with its flags; the workspace stands at the start node.
  static LegalWorkspace from_context(WorkspaceContext context);

  // A workspace over a copy of the record with the same flip, unsaved mark and revision, standing at
  // the same node; for a workspace that another holder still uses.
  LegalWorkspace copy() const;

  LegalWorkspace(LegalWorkspace&&) noexcept;
  LegalWorkspace& operator=(LegalWorkspace&&) noexcept;
  ~LegalWorkspace();

  // Plays the action and moves to the first child with that action, or adds a new child with `time`.
  std::expected<void, WorkspaceError> make_action(const KifuAction& action, std::optional<KifuTime> time);
  // Takes back the current node's action and moves to its parent; the record is untouched.
  std::expected<void, WorkspaceError> undo();
  // Moves to `target` along the path through the nearest common ancestor, stepping to each node of the
  // path by its id; the record is never changed.
  std::expected<void, WorkspaceError> navigate(const NodeId& target, NavigationAnimationMode mode);
  // Removes the node and its subtree, first moving off it when it is the current node or an ancestor.
  std::expected<void, WorkspaceError> remove_node(const NodeId& target);
  std::expected<void, WorkspaceError> return_to_mainline();
  std::expected<void, WorkspaceError> return_to_previous_branch();
  void set_current_node_time(KifuTime time);

  // Record edits that change what the move tree shows; each marks the record changed.
  std::expected<void, WorkspaceError> set_comment(const NodeId& id, std::string text);
  std::expected<void, WorkspaceError> set_child_index(const NodeId& id, std::size_t index);
  // For callers that edited the record themselves: marks it changed and, when the edit altered the
  // tree's shape, move texts or comments, empties the tree cache.
  void mark_record_changed(bool tree_changed);
  // The record for such edits; the caller must call `mark_record_changed` afterwards.
  Kifu& kifu_for_edit() { return kifu_; }

  // The board mirrors the position and the position's side to move is the current node's.
  bool is_consistent() const;

  MoveTreeSnapshot move_tree_snapshot(const NodeId& current_id) const;
  // The move list as a snapshot shows it, with the written text of its items.
  MoveListSnapshot move_list_snapshot() const;
  void invalidate_move_tree_cache() const;

  WorkspaceSnapshot snapshot() const;
  WorkspaceSnapshot snapshot_without_analyses() const;
  // The length of to_json(snapshot()), counted without copying the move list's rows.
  std::size_t snapshot_json_size() const;

  const Kifu& kifu() const { return kifu_; }
  const Board& board() const { return board_; }
  const Position& position() const { return position_; }
  const MoveListSnapshot& move_list() const { return move_list_; }
  const NodeId& current_node_id() const { return move_list_.current_node_id(); }
  std::uint64_t kifu_revision() const { return kifu_revision_; }
  bool is_flipped() const { return is_flipped_; }
  void set_flipped(bool flipped) { is_flipped_ = flipped; }
  // The board then shows its next change without a move animation (the view was turned).
  void clear_animation_cache() { board_.clear_animation_cache(); }
  bool changed() const { return changed_; }
  // After a save: the record counts as unchanged again; its revision stays.
  void clear_changed() { changed_ = false; }

  // The click handling owns the selection and the promotion dialog shown on the board.
  void set_selection(std::optional<ExtendedSquare> square) { board_.selected_square = std::move(square); }
  void set_promotion_dialog(std::optional<PromotionDialog> dialog) {
    board_.promotion_dialog = std::move(dialog);
  }

 private:
  struct MoveTreeCache;
  // What a failed operation puts back. A walk along the current line moves only its current row and
  // keeps that alone: copying a long record's rows was most of what one step cost.
  enum class Rows : std::uint8_t { Kept, MayChange };
  struct Saved {
    Position position;
    Board board;
    std::size_t current_index = 0;
    std::optional<MoveListSnapshot> move_list;  // with Rows::MayChange
  };
  // What a snapshot tells of the current line, worked out from its rows whenever they change: a
  // snapshot then looks nothing up along a long record, which cost more than all the rest of it.
  struct LineFacts {
    std::size_t mainline_rows = 0;     // the leading rows on the record's main line
    std::size_t first_branch_row = 0;  // the first row whose parent has other children; 0: none
  };

  LegalWorkspace(Kifu kifu, Position position, Board board, bool is_flipped, bool changed);

  Saved save(Rows rows) const;
  void restore(Saved saved);
  // After every change of the line's rows (not of its current row alone): a new version of their
  // text, and their facts worked out again.
  void line_changed();
  void work_out_line_facts();
  void rebuild_line(const NodeId& id);
  // Position and board one action forward or back, selection cleared; the current node is not moved.
  std::expected<void, WorkspaceError> play(const KifuAction& action, std::string_view operation);
  std::expected<void, WorkspaceError> take_back(std::string_view operation);
  // Makes the node current: moves `current_index` when the list holds it, rebuilds the list otherwise.
  void move_current_to(const NodeId& id);
  // Steps onto the child by id (its action played), or back to the parent.
  std::expected<void, WorkspaceError> step_to_child(const NodeId& child_id);
  std::expected<void, WorkspaceError> step_to_parent(std::string_view operation);
  // The ids from below the common ancestor of `from` and `target` down to `target`, and how many
  // steps up lead from `from` to that ancestor; nothing when they are not in one tree.
  std::optional<std::vector<NodeId>> path_through_common_ancestor(const NodeId& from,
                                                                  const tavum::shogi::kifu::KifuNode& target,
                                                                  std::size_t& steps_up) const;
  bool board_mirrors_position() const;
  std::expected<void, WorkspaceError> check_consistency(std::string_view operation) const;
  void record_changed(bool tree_changed);
  // Whether a snapshot's list copies the rows or carries their written text alone (for counting).
  enum class ListRows : std::uint8_t { Copied, TextOnly };
  WorkspaceSnapshot build_snapshot(bool with_analyses, ListRows rows) const;
  MoveListSnapshot list_snapshot(ListRows rows) const;
  // Whether the tree of the node is kept with its text (or the node is not in the record).
  bool move_tree_kept(const NodeId& current_id) const;
  std::uint32_t mainline_length() const;

  Kifu kifu_;
  Position position_;
  Board board_;
  MoveListSnapshot move_list_;
  LineFacts line_facts_;
  std::uint64_t line_version_ = 0;  // counts the changes of the line's rows
  std::uint64_t kifu_revision_ = 0;
  std::unique_ptr<MoveTreeCache> move_tree_cache_;
  bool is_flipped_ = false;
  bool changed_ = false;
};

}  // namespace legal

using legal::LegalWorkspace;

}  // namespace tavum::app::state::workspace
