// The sealed converters of mod.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/workspace/mod.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::workspace::KifuSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::workspace::WorkspaceSnapshot);
