// The sealed converters of engine_line.hpp's types (tavum_json/sealed.hpp).
#include "usi/engine_line.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(::usi::IdEntry);
TAVUM_JSON_SEAL(::usi::BestMoveReply);
TAVUM_JSON_SEAL(::usi::CheckmateReply);
TAVUM_JSON_SEAL(::usi::InfoItem);
TAVUM_JSON_SEAL(::usi::OptionParams);
TAVUM_JSON_SEAL(::usi::UsiParseError);
