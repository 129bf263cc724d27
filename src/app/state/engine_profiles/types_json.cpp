// The sealed converters of types.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/engine_profiles/types.hpp"
#include "tavum_json/json.hpp"

// Applies the sealing macro to five engine profile types, each spelt with its full namespace
// because the lines stand at global scope, outside any namespace block.
TAVUM_JSON_SEAL(tavum::app::state::engine_profiles::EngineInfo);
TAVUM_JSON_SEAL(tavum::app::state::engine_profiles::EngineProfileEntry);
TAVUM_JSON_SEAL(tavum::app::state::engine_profiles::EngineProfilesSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::engine_profiles::PersistedEngineProfile);
TAVUM_JSON_SEAL(tavum::app::state::engine_profiles::PersistedEngineProfiles);
