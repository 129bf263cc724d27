// The sealed converters of app_error.hpp's types (tavum_json/sealed.hpp).
#include "src/app/commands/internal/app_error.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::AppError);
