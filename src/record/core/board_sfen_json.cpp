// The sealed converters of board_sfen.hpp's types (tavum_json/sealed.hpp).
#include "src/record/core/board_sfen.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::PositionValidationError);
