// The sealed converters of extended_square.hpp's types (tavum_json/sealed.hpp).
#include "src/record/core/extended_square.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::ExtendedSquare);
