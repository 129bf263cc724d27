/*
 * Runs start-position editing on a board that accepts placements without rule checks. create()
 * takes the record and current position out of a legal workspace; the edits then change the board,
 * the side to move and the pending values. commit() turns these into a start SFEN and writes it to
 * the record, while rollback() drops them, and both leave through legal_at_root(). snapshot()
 * presents the edit as a record of one node, together with the problems from
 * validate_free_board(), which inform the user but are not consulted by commit().
 */
#include "src/app/state/workspace/free/free_workspace.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/record/core/rules.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::workspace::free {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::workspace::free";

using tavum::shogi::BoardSfen;

std::string_view side_text(Color color) {
  return color == Color::Black ? "先手" : "後手";
}

// Both numbers count from 1 to 9, since rank - 1 indexes the table: file 5, rank 1 gives "5一".
std::string square_text(unsigned file, unsigned rank) {
  static constexpr std::array<std::string_view, 9> kRanks = {"一", "二", "三", "四", "五",
                                                             "六", "七", "八", "九"};
  return fmt::format("{}{}", file, kRanks[rank - 1]);
}

// Empty has no pieces at all. The other preset gives White's hand 2+2+4+4+4+4+18 = 38 pieces and
// leaves out the two kings, which then turn up in the piece box. Both texts are constants, so a
// parse failure is a programming error and is treated as fatal.
BoardSfen preset_sfen(BoardPreset preset) {
  auto sfen = BoardSfen::create(preset == BoardPreset::Empty ? "9/9/9/9/9/9/9/9/9 b - 1"
                                                             : "9/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1");
  if (!sfen) tavum::log::fatal(kLogTarget, "Preset SFEN should be valid");
  return *sfen;
}

// Shared exit of commit() and rollback(): the new workspace is moved to the root without
// animation. The root comes from the record itself, so a failed navigation is fatal rather than
// returned, and the failure text tells which exit it was.
LegalWorkspace legal_at_root(WorkspaceContext context, const NodeId& root, const char* failure) {
  LegalWorkspace legal = LegalWorkspace::from_context(std::move(context));
  if (!legal.navigate(root, NavigationAnimationMode::None)) tavum::log::fatal(kLogTarget, "{}", failure);
  return legal;
}

}  // namespace

// edited_ and the pending values keep their defaults, so a new editor reports only the changes the
// legal workspace already had.
FreeWorkspace::FreeWorkspace(Kifu kifu, Board board, NodeId editing_root_id, Color turn, bool is_flipped,
                             bool changed)
    : kifu_(std::move(kifu)),
      board_(std::move(board)),
      editing_root_id_(std::move(editing_root_id)),
      turn_(turn),
      is_flipped_(is_flipped),
      changed_(changed) {}

FreeWorkspace FreeWorkspace::create(LegalWorkspace legal) {
  tavum::log::trace(kLogTarget, "FreeWorkspace::new: creating from LegalWorkspace");
  // Position and flags are read before the record is moved out of the legal workspace below.
  const BoardSfen sfen = legal.position().to_board_sfen();
  const bool is_flipped = legal.is_flipped();
  const bool changed = legal.changed();
  Kifu kifu = std::move(legal.kifu_for_edit());
  // The start node is the root of every edit, whatever tree the current node was in.
  NodeId root = kifu.start_position().node_id;
  // The root id was copied beforehand because the record is moved away in this same call.
  FreeWorkspace workspace(std::move(kifu), Board::from_board_sfen(sfen), std::move(root), sfen.turn(),
                          is_flipped, changed);
  tavum::log::trace(kLogTarget, "FreeWorkspace::new: created successfully");
  return workspace;
}

std::expected<void, WorkspaceError> FreeWorkspace::free_move(const ExtendedSquare& from,
                                                             const PlacementTarget& to) {
  tavum::log::debug(kLogTarget, "FreeWorkspace::free_move: from={}, to={}", tavum::json::debug_text(from),
                    debug_text(to));
  // A refused move returns before edited_ is set, so a failed attempt does not mark the editor as
  // edited.
  if (auto moved = board_.free_move(from, to); !moved) return std::unexpected(WorkspaceError(moved.error()));
  edited_ = true;
  tavum::log::debug(kLogTarget, "free_move: succeeded");
  return {};
}

void FreeWorkspace::apply_handicap(Handicap handicap) {
  const std::string_view name = tavum::shogi::kifu::handicap_name(handicap);
  tavum::log::debug(kLogTarget, "FreeWorkspace::apply_handicap: handicap={}", name);
  const auto text = tavum::shogi::start_sfen(handicap);
  // Handicap::Other, for one, has no start position. Board, turn and any earlier pending handicap
  // then stay as they were.
  if (!text) {
    tavum::log::warn(kLogTarget, "apply_handicap: no initial position for {}", name);
    return;
  }
  auto sfen = BoardSfen::create(*text);
  if (!sfen) tavum::log::fatal(kLogTarget, "a handicap's start SFEN should be valid");
  board_ = Board::from_board_sfen(*sfen);
  // The side to move comes from the handicap's SFEN; DroppedKA, for example, gives White.
  turn_ = sfen->turn();
  pending_king_display_ = KingDisplaySetting{true, false};
  edited_ = true;
  pending_handicap_ = handicap;
  tavum::log::debug(kLogTarget, "apply_handicap: succeeded, turn={}", shogi::rules::name(turn_));
}

void FreeWorkspace::apply_board_preset(BoardPreset preset) {
  board_ = Board::from_board_sfen(preset_sfen(preset));
  // Matches the "b" in both preset texts.
  turn_ = Color::Black;
  pending_king_display_ = KingDisplaySetting{true, false};
  edited_ = true;
  // Forgets a handicap chosen earlier, which commit() would otherwise write for a board it no
  // longer describes. The handicap already in the record's game information is left alone.
  pending_handicap_.reset();
  tavum::log::debug(kLogTarget, "apply_board_preset: succeeded, preset={}",
                    preset == BoardPreset::Empty ? "Empty" : "Tsume");
}

void FreeWorkspace::set_turn(Color turn) {
  tavum::log::debug(kLogTarget, "FreeWorkspace::set_turn: turn={}", shogi::rules::name(turn));
  // Choosing the side already to move is no edit and must not make the snapshot report a change.
  if (turn == turn_) return;
  turn_ = turn;
  edited_ = true;
  tavum::log::debug(kLogTarget, "set_turn: succeeded");
}

std::expected<void, WorkspaceError> FreeWorkspace::rotate_piece(Square square) {
  if (auto rotated = board_.rotate_piece(square); !rotated)
    return std::unexpected(WorkspaceError(rotated.error()));
  edited_ = true;
  return {};
}

// Turning the board changes only the view, so edited_ stays as it is. When the direction really
// changes, the animation cached for the old view is dropped.
void FreeWorkspace::set_flipped(bool flipped) {
  if (flipped == is_flipped_) return;
  is_flipped_ = flipped;
  board_.clear_animation_cache();
}

void FreeWorkspace::clear_selection() {
  board_.selected_square.reset();
  board_.promotion_dialog.reset();
}

// Consumes the editor, so each failure moves it into CommitFailure and the caller can go on
// editing. The record is written only after both failure exits, which keeps the returned editor as
// it was.
std::expected<LegalWorkspace, CommitFailure> FreeWorkspace::commit() && {
  tavum::log::debug(kLogTarget, "FreeWorkspace::commit");
  const auto* root = kifu_.node(editing_root_id_);
  if (root == nullptr) {
    tavum::log::error(kLogTarget, "finish: editing root node not found");
    return std::unexpected(
        CommitFailure{std::move(*this), WorkspaceError(WorkspaceError::InvalidPosition{})});
  }
  // The SFEN takes the root's ply, not that of the position where editing began: an edit started
  // two moves into a game still commits as move 1.
  const std::string text = sfen_from_board(board_, turn_, root->ply);
  auto sfen = BoardSfen::create(text);
  // This conversion is the legality test. The exact reason goes only to the log; the caller gets
  // InvalidPosition and can find details in the snapshot's validation errors.
  if (!sfen) {
    tavum::log::debug(kLogTarget, "finish: board is illegal, error={}",
                      BoardError(BoardError::SfenConversion{sfen.error()}).debug());
    return std::unexpected(
        CommitFailure{std::move(*this), WorkspaceError(WorkspaceError::InvalidPosition{})});
  }
  tavum::log::debug(kLogTarget, "finish: board is legal, sfen={}", text);
  // Drops the moves, which belonged to the old start, but keeps the root node with its id and
  // comment; the navigation below relies on that id.
  kifu_.reset_start_position(*sfen);
  if (pending_king_display_) kifu_.set_king_display(*pending_king_display_);
  if (pending_handicap_) {
    // Works on a copy with only the handicap replaced, so other game information entered during
    // the edit survives.
    auto info = kifu_.game_info();
    info.handicap = *pending_handicap_;
    kifu_.set_game_info(std::move(info));
  }
  // The result is marked changed even if nothing was edited, since the start was replaced and the
  // moves are gone.
  LegalWorkspace legal = legal_at_root(WorkspaceContext{kifu_, is_flipped_, true}, editing_root_id_,
                                       "commit: navigation should succeed");
  tavum::log::debug(kLogTarget, "finish: succeeded");
  return legal;
}

LegalWorkspace FreeWorkspace::rollback() && {
  tavum::log::debug(kLogTarget, "FreeWorkspace::rollback");
  // Passes changed_ without edited_: the board edits are discarded, but changes made directly to
  // the record stay and must still count as unsaved.
  LegalWorkspace legal = legal_at_root(WorkspaceContext{kifu_, is_flipped_, changed_}, editing_root_id_,
                                       "rollback: navigation should succeed");
  tavum::log::debug(kLogTarget, "rollback: succeeded");
  return legal;
}

MoveTreeSnapshot FreeWorkspace::move_tree_snapshot(const NodeId& editing_root_id) const {
  MoveTreeSnapshot tree;
  tree.root_id = editing_root_id;
  tree.current_id = editing_root_id;
  // The one node is both root and current, so the tree offers no other node to go to while
  // editing.
  tree.nodes = std::make_shared<const MoveTreeSnapshot::Nodes>(
      MoveTreeSnapshot::Nodes{{editing_root_id, SimpleTreeNode{editing_root_id, std::nullopt, {}, std::nullopt}}});
  return tree;
}

FreeSnapshot FreeWorkspace::snapshot() const {
  WorkspaceSnapshot snapshot;
  if (auto comment = kifu_.comment_of(editing_root_id_)) snapshot.current_comment = std::string(*comment);
  const auto* root = kifu_.node(editing_root_id_);
  if (root == nullptr) tavum::log::fatal(kLogTarget, "FreeWorkspace::snapshot: the editing root is not in the record");

  auto info = kifu_.game_info();
  // Pending values are laid over copies, so the view shows them before commit() while the record
  // keeps its own.
  if (pending_handicap_) info.handicap = *pending_handicap_;
  snapshot.kifu = KifuSnapshot{kifu_.start_position(), pending_king_display_.value_or(kifu_.king_display()),
                               kifu_.game_rules(),     std::move(info),
                               kifu_.node_analyses(),  kifu_.mainline_length()};
  snapshot.board = board_;
  MoveListItem item{root->id, {}, root->ply, root->time, false};
  snapshot.move_list = MoveListSnapshot{{std::move(item)}, 0, nullptr};
  snapshot.move_tree = move_tree_snapshot(editing_root_id_);
  snapshot.turn = turn_;
  // Board edits and direct record edits are tracked apart because rollback() discards only the
  // first; the view needs either.
  snapshot.changed = changed_ || edited_;
  snapshot.kifu_revision = 0;
  snapshot.is_flipped = is_flipped_;
  snapshot.is_on_mainline = true;
  snapshot.has_previous_branch_point = false;
  return FreeSnapshot{std::move(snapshot), validate_free_board(board_, turn_)};
}

std::vector<PositionValidationError> validate_free_board(const Board& board, Color turn) {
  using tavum::shogi::DoublePawn;
  using tavum::shogi::DuplicateKing;
  using tavum::shogi::KingInCheck;
  using tavum::shogi::UnreachablePiece;
  std::vector<PositionValidationError> problems;
  // Takes file and rank from 1 and indexes from 0, file first.
  const auto at = [&](unsigned file, unsigned rank) -> const std::optional<PieceWithId>& {
    return board.pieces_on_board[file - 1][rank - 1];
  };

  for (Color color : shogi::rules::ALL_COLORS) {
    // Only kings on the board count, and a missing king is no problem here.
    unsigned kings = 0;
    for (const auto& file : board.pieces_on_board) {
      for (const auto& cell : file) {
        if (cell && cell->piece.color == color && cell->piece.piece_type == PieceType::King) ++kings;
      }
    }
    if (kings > 1) problems.emplace_back(DuplicateKing{std::string(side_text(color))});
  }

  // Goes rank by rank, so a pawn on 5a is listed before a knight on 3h.
  for (unsigned rank = 1; rank <= 9; ++rank) {
    for (unsigned file = 1; file <= 9; ++file) {
      const auto& cell = at(file, rank);
      if (!cell) continue;
      const Piece piece = cell->piece;
      // Ranks counted from the owner's far side: 1 is the last rank it can reach.
      const unsigned far = piece.color == Color::Black ? rank : 10 - rank;
      std::string_view name;
      // A white knight on rank 8 has far = 10 - 8 = 2 and is reported; a white lance there still
      // has a square ahead.
      if ((piece.piece_type == PieceType::Pawn || piece.piece_type == PieceType::Lance) && far == 1) {
        name = piece.piece_type == PieceType::Pawn ? "歩" : "香";
      } else if (piece.piece_type == PieceType::Knight && far <= 2) {
        name = "桂";
      }
      if (!name.empty()) {
        problems.emplace_back(UnreachablePiece{square_text(file, rank), std::string(name),
                                               std::string(side_text(piece.color))});
      }
    }
  }

  // Goes file by file and reports a side once per file, even with three pawns on it.
  for (unsigned file = 1; file <= 9; ++file) {
    for (Color color : shogi::rules::ALL_COLORS) {
      unsigned pawns = 0;
      for (unsigned rank = 1; rank <= 9; ++rank) {
        const auto& cell = at(file, rank);
        if (cell && cell->piece == Piece{PieceType::Pawn, color}) ++pawns;
      }
      if (pawns > 1)
        problems.emplace_back(DoublePawn{static_cast<std::uint8_t>(file), std::string(side_text(color))});
    }
  }

  // If the board cannot be read as a position, the check test is skipped and the problems found so
  // far are still returned. The ply of 1 only completes the SFEN.
  if (auto position = shogi::rules::Position::from_sfen(sfen_from_board(board, turn, 1))) {
    const Color other = shogi::rules::flip(turn);
    // Only the side not to move is tested: its king could be captured at once, whereas the side to
    // move may stand in check.
    if (position->in_check(other)) problems.emplace_back(KingInCheck{std::string(side_text(other))});
  }
  return problems;
}

}  // namespace tavum::app::state::workspace::free
