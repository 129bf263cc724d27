// The sealed converters of review.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "tavum_json/json.hpp"

// The header declares these types with TAVUM_JSON_SEALED; ReviewState contains the other two, so
// its form includes theirs.
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::kifu_edit::ReviewSettings);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::kifu_edit::ReviewPhase);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::kifu_edit::ReviewState);
