// The sealed converters of feedback_input.hpp's types (tavum_json/sealed.hpp).
#include "src/app/commands/feedback/feedback_input.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(tavum::app::commands::feedback::FeedbackInput);
