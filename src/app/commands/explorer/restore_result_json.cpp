// The sealed converters of restore_result.hpp's types (tavum_json/sealed.hpp).
#include "src/app/commands/explorer/restore_result.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::commands::explorer::RestoreWorkingFolderResult);
