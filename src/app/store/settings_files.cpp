/*
 * Ties each settings content type to its file constant, so that callers of these functions need
 * not pair a type with a file name and data key themselves. Each function hands the plugin on to
 * load_from_store or save_to_store, which open the file's store and do the work; nothing is kept
 * here between calls. A load gives a default value where it cannot read one, while a save returns
 * its error. The saves write on the calling thread, so a runtime task uses save_to_store_async
 * instead.
 */
#include "src/app/store/settings_files.hpp"

#include "src/app/store/store.hpp"

namespace tavum::app::store {

contents::LayoutPrefs load_layout_prefs(StorePlugin& plugin) {
  // The type is spelled out because it occurs only in the template's return type. Nothing checks
  // it against the constant: four files share the data key "settings", so a mismatched pair would
  // still compile.
  return load_from_store<contents::LayoutPrefs>(plugin, kLayoutPrefsStore);
}

std::expected<void, SaveError> save_layout_prefs(StorePlugin& plugin, const contents::LayoutPrefs& prefs,
                                                 std::optional<SaveRevision> revision) {
  // With no revision given, save_to_store takes one at this call, so a copy made earlier counts as
  // being as new as the call.
  return save_to_store(plugin, kLayoutPrefsStore, prefs, revision);
}

contents::RecentFiles load_recent_files(StorePlugin& plugin) {
  return load_from_store<contents::RecentFiles>(plugin, kRecentFilesStore);
}

std::expected<void, SaveError> save_recent_files(StorePlugin& plugin, const contents::RecentFiles& recent,
                                                 std::optional<SaveRevision> revision) {
  return save_to_store(plugin, kRecentFilesStore, recent, revision);
}

contents::FileSettings load_file_settings(StorePlugin& plugin) {
  return load_from_store<contents::FileSettings>(plugin, kFileSettingsStore);
}

std::expected<void, SaveError> save_file_settings(StorePlugin& plugin, const contents::FileSettings& settings,
                                                  std::optional<SaveRevision> revision) {
  return save_to_store(plugin, kFileSettingsStore, settings, revision);
}

contents::PersistedExplorer load_persisted_explorer(StorePlugin& plugin) {
  return load_from_store<contents::PersistedExplorer>(plugin, kPersistedExplorerStore);
}

std::expected<void, SaveError> save_persisted_explorer(StorePlugin& plugin,
                                                       const contents::PersistedExplorer& explorer,
                                                       std::optional<SaveRevision> revision) {
  // A save may be the first use of this file, in which case the old content is examined before the
  // new value is set.
  return save_to_store(plugin, kPersistedExplorerStore, explorer, revision);
}

contents::PersistedEngineProfiles load_engine_profiles(StorePlugin& plugin) {
  return load_from_store<contents::PersistedEngineProfiles>(plugin, kEngineProfilesStore);
}

std::expected<void, SaveError> save_engine_profiles(StorePlugin& plugin,
                                                    const contents::PersistedEngineProfiles& profiles,
                                                    std::optional<SaveRevision> revision) {
  // After a Serialize error the store is unchanged; after a Write error its memory may already
  // hold the new profiles.
  return save_to_store(plugin, kEngineProfilesStore, profiles, revision);
}

contents::DisplaySettings load_display_settings(StorePlugin& plugin) {
  return load_from_store<contents::DisplaySettings>(plugin, kDisplaySettingsStore);
}

std::expected<void, SaveError> save_display_settings(StorePlugin& plugin,
                                                     const contents::DisplaySettings& settings,
                                                     std::optional<SaveRevision> revision) {
  return save_to_store(plugin, kDisplaySettingsStore, settings, revision);
}

contents::AdvancedSettings load_advanced_settings(StorePlugin& plugin) {
  return load_from_store<contents::AdvancedSettings>(plugin, kAdvancedSettingsStore);
}

std::expected<void, SaveError> save_advanced_settings(StorePlugin& plugin,
                                                      const contents::AdvancedSettings& settings,
                                                      std::optional<SaveRevision> revision) {
  return save_to_store(plugin, kAdvancedSettingsStore, settings, revision);
}

contents::BoardDesignSettings load_board_design(StorePlugin& plugin) {
  // At version 0 no stored version can be lower, so this load has nothing to migrate or write
  // back.
  return load_from_store<contents::BoardDesignSettings>(plugin, kBoardDesignStore);
}

std::expected<void, SaveError> save_board_design(StorePlugin& plugin,
                                                 const contents::BoardDesignSettings& settings,
                                                 std::optional<SaveRevision> revision) {
  return save_to_store(plugin, kBoardDesignStore, settings, revision);
}

}  // namespace tavum::app::store
