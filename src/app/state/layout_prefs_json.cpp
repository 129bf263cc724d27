// The sealed converters of layout_prefs.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/layout_prefs.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::layout_prefs::LayoutPrefs);
