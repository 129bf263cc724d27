// The sealed converters of position.hpp's types (tavum_json/sealed.hpp).
#include "src/record/kifu/position.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::ExtendedMoveRecord);
