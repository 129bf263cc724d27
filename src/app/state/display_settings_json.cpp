// The sealed converters of display_settings.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/display_settings.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::display_settings::DisplaySettings);
