/*
 * Loads and saves a settings type by finding its file through SettingsFile and handing both to the
 * store's generic operations. The template bodies live here, so callers depend on the
 * instantiations at the end.
 */
#include "src/app/state/settings_files.hpp"

#include "src/app/store/store.hpp"

namespace tavum::app::store {

template <class Contents>
Contents load_settings(StorePlugin& plugin) {
  return load_from_store<Contents>(plugin, SettingsFile<Contents>::store_file);
}

template <class Contents>
std::expected<void, SaveError> save_settings(StorePlugin& plugin, const Contents& contents,
                                             std::optional<SaveRevision> revision) {
  return save_to_store(plugin, SettingsFile<Contents>::store_file, contents, revision);
}

#define TAVUM_MAKE_SETTINGS_FILE(Contents)                                                     \
  template Contents load_settings<Contents>(StorePlugin&);                                      \
  template std::expected<void, SaveError> save_settings<Contents>(StorePlugin&, const Contents&, \
                                                                  std::optional<SaveRevision>);
// A type left out of this list would still compile in a caller but fail to link.
TAVUM_SETTINGS_FILE_TYPES(TAVUM_MAKE_SETTINGS_FILE)
#undef TAVUM_MAKE_SETTINGS_FILE

}  // namespace tavum::app::store
