// The sealed converters of kifu_error.hpp's types (tavum_json/sealed.hpp).
#include "src/record/kifu/kifu_error.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuError);
