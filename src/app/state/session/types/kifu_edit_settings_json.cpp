// The sealed converters of settings.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/session/types/kifu_edit_settings.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::state::session::sessions::kifu_edit::KifuEditSettings);
