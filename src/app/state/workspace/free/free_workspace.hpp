// `FreeWorkspace`: the board of start-position editing. It takes over a legal workspace's record and
// lets the user place pieces anywhere (board, both hands, piece box) without rule checks; it ends by
// committing the edited board as the record's new start position or by rolling back.
//
//   auto editing = FreeWorkspace::create(std::move(legal_workspace));
//   editing.free_move(::shogi::Square{40}, ToBox{});
//   auto [snapshot, problems] = editing.snapshot();   // problems: DuplicateKing, DoublePawn, ...
//   auto committed = std::move(editing).commit();     // a new LegalWorkspace, or the editor back
//
// The record is not changed while editing; every edit lives in the board, the side to move and the
// pending king notation and handicap until commit writes them into the record.
#pragma once

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "src/app/state/workspace/board.hpp"
#include "src/app/state/workspace/workspace_error.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::app::state::workspace::free {

using tavum::shogi::PositionValidationError;
using tavum::shogi::kifu::BoardPreset;
using tavum::shogi::kifu::Handicap;
using tavum::shogi::kifu::KingDisplaySetting;

struct FreeSnapshot {
  WorkspaceSnapshot workspace;
  std::vector<PositionValidationError> validation_errors;
};

struct CommitFailure;

class FreeWorkspace {
 public:
  // Editing starts from the position at the legal workspace's current node.
  static FreeWorkspace create(LegalWorkspace legal);

  // The new legal workspace at the record's start, or this editor unchanged with InvalidPosition.
  std::expected<LegalWorkspace, CommitFailure> commit() &&;
  // A legal workspace over the untouched record, standing at its start node.
  LegalWorkspace rollback() &&;

  std::expected<void, WorkspaceError> free_move(const ExtendedSquare& from, const PlacementTarget& to);
  void apply_handicap(Handicap handicap);
  void apply_board_preset(BoardPreset preset);
  void set_turn(Color turn);
  std::expected<void, WorkspaceError> rotate_piece(Square square);
  void set_flipped(bool flipped);
  void clear_selection();

  FreeSnapshot snapshot() const;
  MoveTreeSnapshot move_tree_snapshot(const NodeId& editing_root_id) const;

  const Kifu& kifu() const { return kifu_; }
  const Board& board() const { return board_; }
  Board& board_for_edit() { return board_; }  // the edit session's own click handling
  const NodeId& editing_root_id() const { return editing_root_id_; }
  Color turn() const { return turn_; }
  bool is_flipped() const { return is_flipped_; }
  bool changed() const { return changed_; }
  bool edited() const { return edited_; }
  const std::optional<KingDisplaySetting>& pending_king_display() const { return pending_king_display_; }
  const std::optional<Handicap>& pending_handicap() const { return pending_handicap_; }

  // Record edits made during the edit (game information, rules, comments, analyses) go straight into
  // the record; the caller marks it changed afterwards.
  Kifu& kifu_for_edit() { return kifu_; }
  void mark_record_changed() { changed_ = true; }
  // After a save of the record as it was when the edit began.
  void clear_changed() { changed_ = false; }
  // An explicit king notation or game information replaces what a preset laid out.
  void forget_pending_king_display() { pending_king_display_.reset(); }
  void forget_pending_handicap() { pending_handicap_.reset(); }

 private:
  FreeWorkspace(Kifu kifu, Board board, NodeId editing_root_id, Color turn, bool is_flipped, bool changed);

  Kifu kifu_;
  Board board_;
  NodeId editing_root_id_;
  std::optional<KingDisplaySetting> pending_king_display_;
  Color turn_ = Color::Black;
  bool is_flipped_ = false;
  bool changed_ = false;
  bool edited_ = false;
  std::optional<Handicap> pending_handicap_;
};

struct CommitFailure {
  FreeWorkspace workspace;
  WorkspaceError error;
};

// The rule problems of a free board: kings twice on the board, pieces that can never move, two pawns
// on a file, the side not to move in check. Listed in that order.
std::vector<PositionValidationError> validate_free_board(const Board& board, Color turn);

}  // namespace tavum::app::state::workspace::free
