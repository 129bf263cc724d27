// The sealed converters of types.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/analysis.hpp"
#include "tavum_json/json.hpp"

// One line for each type that analysis.hpp marks as sealed; a type added there needs its line here
// as well.
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::analysis::AnalysisSettings);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::analysis::AnalysisPhase);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::analysis::AnalysisProgress);
TAVUM_JSON_SEAL(tavum::app::state::session::sessions::analysis::AnalysisSessionSnapshot);
