// Registers in the interface catalogue every named type of the board workspace: the workspace
// snapshot and its parts, the board with identified pieces, the navigation animation mode and the
// workspace and board errors (each once, with the types they mention).
//
//   tavum::app::state::workspace::register_workspace_interface_types(catalogue);
#pragma once

#include "tavum_json/catalogue.hpp"

namespace tavum::app::state::workspace {

void register_workspace_interface_types(tavum::json::TypeCatalogue& catalogue);

}  // namespace tavum::app::state::workspace
