// The sealed converters of workspace_snapshot.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::workspace::KifuSnapshot);
TAVUM_JSON_SEAL(tavum::app::state::workspace::WorkspaceSnapshot);
