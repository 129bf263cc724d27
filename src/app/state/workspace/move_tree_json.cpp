// The sealed converters of move_tree.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/workspace/move_tree.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::workspace::SimpleTreeNode);
TAVUM_JSON_SEAL(tavum::app::state::workspace::MoveTreeSnapshot);
