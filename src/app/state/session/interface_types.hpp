// Registers in the interface catalogue every named type of the session layer: the session snapshot,
// settings and kinds, the session error, review, the analysis session and the game session (each
// once, with the types they mention).
//
//   tavum::app::state::session::register_session_interface_types(catalogue);
#pragma once

#include "tavum_json/catalogue.hpp"

namespace tavum::app::state::session {

void register_session_interface_types(tavum::json::TypeCatalogue& catalogue);

}  // namespace tavum::app::state::session
