// The sealed converters of workspace_error.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/workspace/workspace_error.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::workspace::WorkspaceError);
