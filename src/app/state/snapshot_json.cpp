// The sealed converters of snapshot.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/snapshot.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::AppSnapshot);
