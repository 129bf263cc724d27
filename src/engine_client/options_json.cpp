// The sealed converters of options.hpp's types (tavum_json/sealed.hpp).
#include "src/engine_client/options.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::shogi::usi::OptionValue);
