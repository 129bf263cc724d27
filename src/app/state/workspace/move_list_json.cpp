// The sealed converters of move_list.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/workspace/move_list.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::workspace::MoveListItem);
TAVUM_JSON_SEAL(tavum::app::state::workspace::MoveListSnapshot);
