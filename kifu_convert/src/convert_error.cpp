#include "kifu_convert/convert_error.hpp"

#include "tavum_json/json.hpp"

// The sealed converters of convert_error.hpp's error (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(kifu_convert::ConvertError);
