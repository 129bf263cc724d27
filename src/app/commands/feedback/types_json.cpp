// The sealed converters of types.hpp's types (tavum_json/sealed.hpp).
#include "src/app/commands/feedback/types.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::commands::feedback::FeedbackInput);
