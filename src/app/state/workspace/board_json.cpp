// The sealed converters of board.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/workspace/board.hpp"
#include "tavum_json/json.hpp"

// Generates the JSON converters in one translation unit; each type named here also has a
// TAVUM_JSON_SEALED line in the header, so change both lists together.
TAVUM_JSON_SEAL(tavum::app::state::workspace::PieceWithId);
TAVUM_JSON_SEAL(tavum::app::state::workspace::BoardCells);
TAVUM_JSON_SEAL(tavum::app::state::workspace::AnimationCache);
TAVUM_JSON_SEAL(tavum::app::state::workspace::PromotionDialog);
TAVUM_JSON_SEAL(tavum::app::state::workspace::Board);
TAVUM_JSON_SEAL(tavum::app::state::workspace::BoardError);
