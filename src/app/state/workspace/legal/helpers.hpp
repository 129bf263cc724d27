// Clicks on the board of a legal workspace turned into moves: a first click selects a piece on the
// board or in a hand, a second click on a board square makes the move, and where the move may be made
// with or without promotion a promotion dialog asks which.
//
//   auto made = click_square(workspace, ::shogi::Square{60}, UserPieceOperationPolicy::allowed_any());
//   made = click_square(workspace, ::shogi::Square{59}, UserPieceOperationPolicy::allowed_any());
//   if (made && *made) follow_up(**made);  // the action entered, e.g. 7g7f
//
// The state of a click sequence lives in the board (`selected_square`, `promotion_dialog`). Refused
// clicks give no action and no error; only a broken workspace (its consistency check failing) gives an
// error, and then the workspace is as it was before the click.
#pragma once

#include <expected>
#include <optional>

#include "src/app/state/workspace/legal/legal_workspace.hpp"

namespace tavum::app::state::workspace::legal::helpers {

// What the user may do with the pieces; passed by the caller with every click.
struct UserPieceOperationPolicy {
  bool allowed = false;
  std::optional<Color> color;  // when allowed: only while this side is to move

  static UserPieceOperationPolicy forbidden() { return {false, std::nullopt}; }
  static UserPieceOperationPolicy allowed_any() { return {true, std::nullopt}; }
  static UserPieceOperationPolicy allowed_for(Color color) { return {true, color}; }
};

// Whether a move of `kind` from `from` to `to` by `color` asks the user about promotion.
bool offers_promotion_choice(PieceType kind, Color color, Square from, Square to);

std::expected<std::optional<KifuAction>, WorkspaceError> click_square(LegalWorkspace& workspace,
                                                                      const ExtendedSquare& square,
                                                                      UserPieceOperationPolicy policy);
std::expected<std::optional<KifuAction>, WorkspaceError> click_promotion_dialog(LegalWorkspace& workspace,
                                                                                bool promote);

}  // namespace tavum::app::state::workspace::legal::helpers
