// The sealed converters of session_error.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/session_error.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::session::SessionError);
