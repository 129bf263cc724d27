/*
 * Turns clicks into moves step by step, with the board's selection and promotion dialog as the
 * memory between calls. click_square first closes an open dialog, then looks for a piece to
 * select, and otherwise treats the click as the target of the selected piece. It tries the
 * possible moves on a copy of the position, then enters one through make or opens the dialog with
 * the origin still selected. click_promotion_dialog picks up from there, taking the origin from
 * the selection and the target from the dialog.
 */
#include "src/app/state/workspace/legal/helpers.hpp"

#include <array>

#include "src/record/core/rules.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::workspace::legal::helpers {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::workspace::legal::helpers";

using tavum::shogi::HandSquare;

// Makes the action; a refusal is logged and dropped, a broken workspace is passed on.
std::expected<std::optional<KifuAction>, WorkspaceError> make(LegalWorkspace& workspace,
                                                              const KifuAction& action,
                                                              std::string_view caller) {
  auto made = workspace.make_action(action, std::nullopt);
  if (made) {
    if (caller == "click_square") tavum::log::debug(kLogTarget, "click_square: move succeeded: {}", action);
    return std::optional<KifuAction>(action);
  }
  tavum::log::info(kLogTarget, "{}: move failed: {}, error: {}", caller, action, made.error());
  // Only an internal error is passed on as an error. Other refusals become an empty optional,
  // which looks the same as a click that just changed the selection.
  if (made.error().get_if<WorkspaceError::InternalError>()) return std::unexpected(made.error());
  return std::optional<KifuAction>();
}

}  // namespace

bool offers_promotion_choice(PieceType kind, Color color, Square from, Square to) {
  // Relative rank 0 is the far rank for the mover, so one set of rules serves both colors. Ranks 0
  // to 2 are the zone, and leaving it counts like entering it: a silver going from 2 to 3 asks.
  const unsigned from_rank = from.relative_rank(color);
  const unsigned to_rank = to.relative_rank(color);
  const bool zone = from_rank < 3 || to_rank < 3;
  switch (kind) {
    case PieceType::Rook:
    case PieceType::Bishop:
    case PieceType::Silver:
      return zone;
    case PieceType::Lance:
      // A lance on the far rank could not move again and has to promote, so 3 to 0 asks nothing
      // while 5 to 1 does.
      return to_rank != 0 && zone;
    case PieceType::Knight:
      // A knight must promote on ranks 0 and 1, which leaves rank 2 as the one with a choice: 4 to
      // 2 asks, 3 to 1 does not.
      return to_rank == 2;
    case PieceType::Pawn:
      return to_rank == 1 || to_rank == 2;
    default:
      return false;
  }
}

std::expected<std::optional<KifuAction>, WorkspaceError> click_square(LegalWorkspace& workspace,
                                                                      const ExtendedSquare& square,
                                                                      UserPieceOperationPolicy policy) {
  const Board& board = workspace.board();
  const Position& position = workspace.position();
  // The click is used up by closing the dialog; it neither selects a piece nor names a target.
  if (board.promotion_dialog) {
    workspace.set_selection(std::nullopt);
    workspace.set_promotion_dialog(std::nullopt);
    return std::optional<KifuAction>();
  }

  if (!board.selected_square) {
    if (position.game_end() || !policy.allowed || (policy.color && *policy.color != position.turn())) {
      return std::optional<KifuAction>();
    }
    if (const auto* cell = std::get_if<Square>(&square)) {
      const auto& piece = board.cell(*cell);
      if (piece && piece->piece.color == position.turn()) workspace.set_selection(square);
    } else if (const auto* stand = std::get_if<HandSquare>(&square)) {
      // A hand is selectable only while it holds a piece of that kind. A piece box square matches
      // neither branch and selects nothing.
      if (stand->color == position.turn() && board.hand_count(stand->color, stand->piece_type) > 0) {
        workspace.set_selection(square);
      }
    }
    return std::optional<KifuAction>();
  }

  // A second click: remember where the piece comes from, then drop the selection whatever happens.
  const ExtendedSquare origin = *board.selected_square;
  Color color = position.turn();
  PieceType kind = PieceType::Pawn;
  if (const auto* cell = std::get_if<Square>(&origin)) {
    const auto& piece = board.cell(*cell);
    if (!piece) {
      // `set_selection` takes any square, so an empty one is the caller's broken state, not ours to
      // abort on: the selection is dropped as after every second click, and the error passed on.
      workspace.set_selection(std::nullopt);
      tavum::log::error(kLogTarget, "click_square: the selected square is empty");
      return std::unexpected(WorkspaceError::internal("click_square: the selected square is empty"));
    }
    color = piece->piece.color;
    kind = piece->piece.piece_type;
  } else if (const auto* stand = std::get_if<HandSquare>(&origin)) {
    color = stand->color;
    kind = tavum::shogi::to_piece_type(stand->piece_type);
  }
  workspace.set_selection(std::nullopt);
  workspace.set_promotion_dialog(std::nullopt);

  // The selection is already gone, so a policy that became forbidden between the two clicks
  // cancels the move for good.
  if (!policy.allowed) {
    tavum::log::info(kLogTarget, "click_square: move blocked by UserPieceOperationPolicy::Forbidden");
    return std::optional<KifuAction>();
  }
  const auto* target = std::get_if<Square>(&square);
  if (target == nullptr) return std::optional<KifuAction>();

  // The slots have fixed meanings, which the dialog flags below rely on: 0 is the plain move, 1
  // the promoting move, 2 the drop.
  std::array<std::optional<KifuAction>, 3> candidates;
  bool choice = false;
  if (const auto* from = std::get_if<Square>(&origin)) {
    candidates[0] = KifuAction(shogi::rules::Move::normal(*from, *target, false));
    candidates[1] = KifuAction(shogi::rules::Move::normal(*from, *target, true));
    choice = offers_promotion_choice(kind, color, *from, *target);
  } else {
    candidates[2] = KifuAction(shogi::rules::Move::drop(*target, kind));
  }
  // The trial needs a mutable position; a copy keeps the workspace's own untouched.
  Position trial = workspace.position();
  std::size_t remaining = 0;
  for (auto& candidate : candidates) {
    if (candidate && !trial.check_action(*candidate)) candidate.reset();
    if (candidate) ++remaining;
  }

  // With exactly one legal form there is nothing to ask, and the loop below makes it. Two legal
  // forms open the dialog; none ends the click without a move.
  if (choice && remaining != 1) {
    if (candidates[0] || candidates[1]) {
      // Put back after being dropped above, because click_promotion_dialog reads the origin from
      // the selection.
      workspace.set_selection(origin);
      workspace.set_promotion_dialog(
          PromotionDialog{*target, color, candidates[1].has_value(), candidates[0].has_value(), kind});
    }
    return std::optional<KifuAction>();
  }
  // A pawn going from 8b to 8a arrives here with slot 0 refused, so slot 1 is made and it promotes
  // unasked.
  for (const auto& candidate : candidates) {
    if (candidate) return make(workspace, *candidate, "click_square");
  }
  return std::optional<KifuAction>();
}

std::expected<std::optional<KifuAction>, WorkspaceError> click_promotion_dialog(LegalWorkspace& workspace,
                                                                                bool promote) {
  const Board& board = workspace.board();
  if (!board.promotion_dialog) {
    workspace.set_selection(std::nullopt);
    return std::optional<KifuAction>();
  }
  if (!board.selected_square) {
    workspace.set_promotion_dialog(std::nullopt);
    return std::optional<KifuAction>();
  }
  // Copied out before the calls below clear both in the workspace.
  const PromotionDialog dialog = *board.promotion_dialog;
  const ExtendedSquare origin = *board.selected_square;
  const bool available = promote ? dialog.promote_available : dialog.unpromote_available;
  workspace.set_selection(std::nullopt);
  workspace.set_promotion_dialog(std::nullopt);
  const auto* from = std::get_if<Square>(&origin);
  if (from == nullptr || !available) return std::optional<KifuAction>();
  return make(workspace, KifuAction(shogi::rules::Move::normal(*from, dialog.anchor, promote)),
              "click_promotion_dialog");
}

}  // namespace tavum::app::state::workspace::legal::helpers
