// The sealed converters of event.hpp's types (tavum_json/sealed.hpp).
#include "src/app/core/event.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::StateUpdatedEvent);
