// The sealed converters of error.hpp's types (tavum_json/sealed.hpp).
#include "src/record/kifu/error.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuError);
