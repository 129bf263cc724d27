// The sealed converters of search_info.hpp's types (tavum_json/sealed.hpp).
#include "usi/search_info.hpp"
#include "tavum_json/json.hpp"

TAVUM_JSON_SEAL(::usi::TerminalResult);
TAVUM_JSON_SEAL(::usi::Pv);
TAVUM_JSON_SEAL(::usi::DisplayPv);
TAVUM_JSON_SEAL(::usi::SearchInfo);
