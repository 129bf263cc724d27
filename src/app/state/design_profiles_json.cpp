// The sealed converters of design_profiles.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/design_profiles.hpp"
#include "tavum_json/json.hpp"

// Each type the header declares with TAVUM_JSON_SEALED has its matching TAVUM_JSON_SEAL line here,
// six in all; sealing another type in the header calls for another line here.
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::PieceImageSource);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::PieceImageSetting);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::ImageSetting);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::BuiltInImageSettings);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::ArrowSettings);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::BoardDesignSettings);
