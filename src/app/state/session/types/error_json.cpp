// The sealed converters of error.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/error.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::session::SessionError);
