/*
 * Carries a click on the free board through to a move, with the board's own `selected_square`
 * holding the state between the first click and the second. The first click stores a place that
 * holds a piece. The second works out a target from the board as it stands, clears the selection
 * and hands origin and target to the workspace. The target is computed before the move because
 * colour and promotion are read from the piece still lying at its origin. Handicap, preset and
 * turn changes are logged and passed on to the workspace.
 */
#include "src/app/state/session/sessions/start_position_edit/session.hpp"

#include <algorithm>
#include <string_view>
#include <variant>

#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::start_position_edit {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::session::sessions::start_position_edit";

using tavum::shogi::BoxSquare;
using tavum::shogi::ExtendedSquare;
using tavum::shogi::HandSquare;
using workspace::Board;
using workspace::Color;
using workspace::PieceType;
using workspace::Square;

bool holds_piece(const Board& board, const ExtendedSquare& place) {
  return std::visit(
      [&](const auto& at) {
        using Place = std::decay_t<decltype(at)>;
        if constexpr (std::is_same_v<Place, Square>) {
          return board.cell(at).has_value();
        } else if constexpr (std::is_same_v<Place, HandSquare>) {
          return board.hand_count(at.color, at.piece_type) > 0;
        } else {
          // Pieces in the box carry a full piece type while a box place names a basic one, so each
          // is converted before the comparison.
          return std::ranges::any_of(board.piece_box, [&](const workspace::PieceWithId& piece) {
            return tavum::shogi::basic_piece_type_from(piece.piece.piece_type) == at.piece_type;
          });
        }
      },
      place);
}

// Looks at the board's cells alone; a king lying in the box does not count.
bool king_on_board(const Board& board, Color color) {
  for (const auto& file : board.pieces_on_board) {
    for (const auto& cell : file) {
      if (cell && cell->piece.piece_type == PieceType::King && cell->piece.color == color) return true;
    }
  }
  return false;
}

struct MovedPiece {
  Color color = Color::Black;
  bool promoted = false;
};

// Tells what the piece at `from` will be once it lies on a square. Only a piece already on the
// board can be promoted; one from a stand or the box arrives unpromoted.
MovedPiece moved_piece(const Board& board, bool is_flipped, const ExtendedSquare& from) {
  const Color bottom = is_flipped ? Color::White : Color::Black;
  if (const auto* square = std::get_if<Square>(&from)) {
    const auto& cell = board.cell(*square);
    // Selection needs a piece and nothing else empties the cell before the second click.
    if (!cell) return MovedPiece{bottom, false};
    return MovedPiece{cell->piece.color, ::shogi::is_promoted(cell->piece.piece_type)};
  }
  if (const auto* hand = std::get_if<HandSquare>(&from)) return MovedPiece{hand->color, false};
  // With exactly one king on the board, the king from the box takes the other colour: if only
  // Black's is there it becomes White's, even with Black at the bottom. With none or both, the
  // bottom side gets it, like any other box piece.
  if (std::get<BoxSquare>(from).piece_type == tavum::shogi::BasicPieceType::King) {
    const bool black_king = king_on_board(board, Color::Black);
    const bool white_king = king_on_board(board, Color::White);
    if (black_king && !white_king) return MovedPiece{Color::White, false};
    if (white_king && !black_king) return MovedPiece{Color::Black, false};
  }
  return MovedPiece{bottom, false};
}

}  // namespace

PlacementTarget destination_of_click(const Board& board, bool is_flipped, const ExtendedSquare& from,
                                     const ExtendedSquare& to) {
  if (const auto* square = std::get_if<Square>(&to)) {
    const MovedPiece piece = moved_piece(board, is_flipped, from);
    return workspace::ToSquare{*square, piece.color, piece.promoted};
  }
  // Only the stand's colour is used and the clicked piece type is dropped, so a silver moved onto
  // the pawn place of White's stand still targets White's stand.
  if (const auto* hand = std::get_if<HandSquare>(&to)) return workspace::ToHand{hand->color};
  return workspace::ToBox{};
}

std::expected<void, SessionError> StartPositionEditSession::click_square(const ExtendedSquare& place) {
  log::debug(kLogTarget, "StartPositionEditSession::click_square: square={}", json::debug_text(place));
  Board& board = workspace_.board_for_edit();
  // An open dialog uses up the click: the clicked place is neither selected nor moved to.
  if (board.promotion_dialog) {
    workspace_.clear_selection();
    return {};
  }
  if (!board.selected_square) {
    if (holds_piece(board, place)) board.selected_square = place;
    return {};
  }
  const ExtendedSquare from = *board.selected_square;
  const PlacementTarget to = destination_of_click(board, workspace_.is_flipped(), from, place);
  // `from` is a copy, so it outlives this call. Clearing before the move means a refused move ends
  // with nothing selected, just like a successful one.
  workspace_.clear_selection();
  if (auto moved = workspace_.free_move(from, to); !moved) {
    // The board's own refusal is logged when the error holds one, otherwise the whole error.
    // Logging comes first because the return below moves the error away.
    const auto* refusal = moved.error().get_if<workspace::BoardError>();
    log::error(kLogTarget, "StartPositionEditSession::click_square: failed: error={}",
               refusal ? refusal->debug() : moved.error().debug());
    return std::unexpected(SessionError(std::move(moved.error())));
  }
  log::debug(kLogTarget, "StartPositionEditSession::click_square: success");
  return {};
}

void StartPositionEditSession::apply_handicap(workspace::free::Handicap handicap) {
  log::debug(kLogTarget, "StartPositionEditSession::apply_handicap: handicap={}",
             tavum::shogi::kifu::handicap_name(handicap));
  workspace_.apply_handicap(handicap);
}

void StartPositionEditSession::apply_board_preset(workspace::free::BoardPreset preset) {
  log::debug(kLogTarget, "StartPositionEditSession::apply_board_preset: preset={}",
             preset == workspace::free::BoardPreset::Empty ? "Empty" : "Tsume");
  workspace_.apply_board_preset(preset);
}

void StartPositionEditSession::set_turn(Color turn) {
  log::debug(kLogTarget, "StartPositionEditSession::set_turn: turn={}", ::shogi::name(turn));
  workspace_.set_turn(turn);
}

}  // namespace tavum::app::state::session::sessions::start_position_edit
