// Registers in the interface catalogue every named type that the shogi modules contribute: basic
// shogi values, the game record's types, the engine search and option values and the time values
// (each once, with the types they mention). Entries the commands' signatures reach are registered
// there too; this is the family's own list, for the catalogue's builder and its tests.
//
//   tavum::json::TypeCatalogue catalogue;
//   tavum::shogi::register_shogi_interface_types(catalogue);
#pragma once

#include "tavum_json/catalogue.hpp"

namespace tavum::shogi {

void register_shogi_interface_types(tavum::json::TypeCatalogue& catalogue);

}  // namespace tavum::shogi
