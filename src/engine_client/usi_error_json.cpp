// The sealed converters of usi_error.hpp's types (tavum_json/sealed.hpp).
#include "src/engine_client/usi_error.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::usi::UsiError);
