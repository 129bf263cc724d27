// The sealed converters of info_merge.hpp's types (tavum_json/sealed.hpp).
#include "src/engine_client/info_merge.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::usi::BestMove);
TAVUM_JSON_SEAL(tavum::shogi::usi::BestMoveKind);
TAVUM_JSON_SEAL(tavum::shogi::usi::CheckmateResult);
