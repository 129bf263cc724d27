// The sealed converters of advanced_settings.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/advanced_settings.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::advanced_settings::AdvancedSettings);
