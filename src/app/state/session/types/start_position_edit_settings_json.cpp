// The sealed converters of settings.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/start_position_edit_settings.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::session::sessions::start_position_edit::StartPositionEditSettings);
