// `StartPositionEditSession`: setting up a start position by hand. It holds the free workspace and
// turns the user's clicks into free moves: the first click on a place with a piece selects it, the
// next click moves the selected piece to the clicked place (board square, either stand or the box).
//
//   StartPositionEditSession editing(FreeWorkspace::create(std::move(legal)));
//   editing.click_square(::shogi::Square{40});                         // selects the piece on 5e
//   editing.click_square(tavum::shogi::BoxSquare{BasicPieceType::Pawn});  // and puts it in the box
//   editing.apply_handicap(Handicap::TwoPieces);
//
// Ending the edit (commit or rollback) is the session state's business; it takes the workspace out.
#pragma once

#include <expected>
#include <utility>

#include "src/app/state/session/types/session_error.hpp"
#include "src/app/state/workspace/free/free_workspace.hpp"

namespace tavum::app::state::session::sessions::start_position_edit {

using workspace::PlacementTarget;
using workspace::free::FreeWorkspace;

class StartPositionEditSession {
 public:
  explicit StartPositionEditSession(FreeWorkspace workspace) : workspace_(std::move(workspace)) {}

  // Selects, or moves the selected piece; a move the board refuses leaves nothing selected.
  std::expected<void, SessionError> click_square(const tavum::shogi::ExtendedSquare& place);
  // `Other` has no start position: logged, nothing changes.
  void apply_handicap(workspace::free::Handicap handicap);
  void apply_board_preset(workspace::free::BoardPreset preset);
  void set_turn(workspace::Color turn);

  const FreeWorkspace& workspace() const { return workspace_; }
  FreeWorkspace& workspace() { return workspace_; }
  FreeWorkspace into_workspace() && { return std::move(workspace_); }

 private:
  FreeWorkspace workspace_;
};

// Where a piece picked up at `from` goes when the place `to` is clicked: the moved piece keeps its
// colour and promotion from the board, a stand's colour, or, out of the box, the side shown at the
// bottom (a king goes to the side that lacks one when only one side has a king).
PlacementTarget destination_of_click(const workspace::Board& board, bool is_flipped,
                                     const tavum::shogi::ExtendedSquare& from, const tavum::shogi::ExtendedSquare& to);

}  // namespace tavum::app::state::session::sessions::start_position_edit
