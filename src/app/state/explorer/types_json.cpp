// The sealed converters of types.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/explorer/types.hpp"
#include "tavum_json/json.hpp"

// Builds the JSON converters for the explorer's item, tree, filter and snapshot types and its
// persisted form, one seal line per type.
TAVUM_JSON_SEAL(tavum::app::state::explorer::ExplorerItem);
TAVUM_JSON_SEAL(tavum::app::state::explorer::ExplorerTree);
TAVUM_JSON_SEAL(tavum::app::state::explorer::ExplorerFilter);
TAVUM_JSON_SEAL(tavum::app::state::explorer::ExplorerSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::explorer::PersistedExplorer);
