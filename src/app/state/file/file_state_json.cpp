// The sealed converters of file_state.hpp's types (tavum_json/sealed.hpp).
#include "src/app/state/file/file_state.hpp"
#include "tavum_json/json.hpp"

// Seals the converters of the file-state records, each nested type ahead of the record that holds
// it.
TAVUM_JSON_SEAL(tavum::app::state::file::UnreadPlace);
TAVUM_JSON_SEAL(tavum::app::state::file::PartlyRead);
TAVUM_JSON_SEAL(tavum::app::state::file::RecentFiles);
TAVUM_JSON_SEAL(tavum::app::state::file::FileState);
TAVUM_JSON_SEAL(tavum::app::state::file::FileSettings);
