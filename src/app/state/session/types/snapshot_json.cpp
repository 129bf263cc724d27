// The sealed converters of snapshot.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/snapshot.hpp"
#include "tavum_json/json.hpp"

// The names are written in full because these lines stand at global scope, outside the namespace
// that declares the types.
TAVUM_JSON_SEAL(tavum::app::state::session::ActiveSessionSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::session::SessionSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::session::ReviewProgressSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::session::GameSideDisplay);
TAVUM_JSON_SEAL(tavum::app::state::session::NodeDisplayPvs);
