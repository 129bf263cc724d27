/*
 * Asks the caller's catalogue for a reference to each workspace type in turn. Some of them are
 * also reached through others, as BoardCells is through the first field of Board, yet the
 * catalogue ends up with one entry per name, which the test counts.
 */
#include "src/app/state/workspace/interface_types.hpp"

#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

void register_workspace_interface_types(tavum::json::TypeCatalogue& catalogue) {
  catalogue.type_reference<WorkspaceSnapshot>();
  catalogue.type_reference<KifuSnapshot>();
  catalogue.type_reference<MoveListSnapshot>();
  catalogue.type_reference<MoveListItem>();
  catalogue.type_reference<MoveTreeSnapshot>();
  catalogue.type_reference<SimpleTreeNode>();
  catalogue.type_reference<Board>();
  catalogue.type_reference<BoardCells>();
  catalogue.type_reference<PieceWithId>();
  catalogue.type_reference<PieceId>();
  catalogue.type_reference<AnimationCache>();
  catalogue.type_reference<PromotionDialog>();
  catalogue.type_reference<NavigationAnimationMode>();
  catalogue.type_reference<WorkspaceError>();
  catalogue.type_reference<BoardError>();
}

}  // namespace tavum::app::state::workspace
