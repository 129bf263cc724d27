// Registers in the interface catalogue every named type that describes the application as a whole:
// the application snapshot, the state-update event, the application error, the file and explorer
// values, the engine profiles, the board design, the preferences and the feedback form's input (each
// once, with the types they mention).
//
//   tavum::app::register_app_interface_types(catalogue);
#pragma once

#include "tavum_json/catalogue.hpp"

namespace tavum::app {

void register_app_interface_types(tavum::json::TypeCatalogue& catalogue);

}  // namespace tavum::app
