// The sealed converters of json.hpp's types (tavum_json/sealed.hpp).
#include "shogi/json.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(::shogi::Move);
TAVUM_JSON_SEAL(::shogi::MoveRecord);
