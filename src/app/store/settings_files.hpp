// The application's eight settings files, one per state part (the file part has two), and their
// loads and saves. Each is the generic operation of store.hpp over the file's constant.
//
//   StorePlugin plugin(application_store_options(app_identifier));
//   contents::DisplaySettings settings = load_display_settings(plugin);   // never fails
//   auto saved = save_display_settings(plugin, settings);                 // logged when it fails
//
// A caller that saves a copy after releasing its part's lock takes a revision with the copy, under
// the lock, so that an older copy saved late never replaces a newer one:
//
//   auto guard = co_await state.display_settings.write();
//   guard->piece_sound_volume = volume;
//   contents::DisplaySettings copy = *guard;
//   SaveRevision revision = plugin.next_revision();
//   guard = {};   // released
//   co_await save_to_store_async(runtime, plugin, kDisplaySettingsStore, copy, revision);
#pragma once

#include <expected>
#include <optional>

#include "src/app/store/contents.hpp"
#include "src/app/store/store_plugin.hpp"
#include "src/app/store/store_spec.hpp"

namespace tavum::app::store {

// Every file is at version 0: no file has had a format change yet.
inline constexpr StoreSpec kLayoutPrefsStore{"layout_prefs.json", "layout_prefs"};
inline constexpr StoreSpec kRecentFilesStore{"recent_files.json", "recent"};
inline constexpr StoreSpec kFileSettingsStore{"file_settings.json", "settings"};
inline constexpr StoreSpec kPersistedExplorerStore{"explorer.json", "state"};
inline constexpr StoreSpec kEngineProfilesStore{"engine_profiles.json", "profiles"};
inline constexpr StoreSpec kDisplaySettingsStore{"display_settings.json", "settings"};
inline constexpr StoreSpec kAdvancedSettingsStore{"advanced_settings.json", "settings"};
inline constexpr StoreSpec kBoardDesignStore{"board_design.json", "settings"};

contents::LayoutPrefs load_layout_prefs(StorePlugin& plugin);
std::expected<void, SaveError> save_layout_prefs(StorePlugin& plugin, const contents::LayoutPrefs& prefs,
                                                 std::optional<SaveRevision> revision = std::nullopt);
contents::RecentFiles load_recent_files(StorePlugin& plugin);
std::expected<void, SaveError> save_recent_files(StorePlugin& plugin, const contents::RecentFiles& recent,
                                                 std::optional<SaveRevision> revision = std::nullopt);
contents::FileSettings load_file_settings(StorePlugin& plugin);
std::expected<void, SaveError> save_file_settings(StorePlugin& plugin, const contents::FileSettings& settings,
                                                  std::optional<SaveRevision> revision = std::nullopt);
contents::PersistedExplorer load_persisted_explorer(StorePlugin& plugin);
std::expected<void, SaveError> save_persisted_explorer(StorePlugin& plugin,
                                                       const contents::PersistedExplorer& explorer,
                                                       std::optional<SaveRevision> revision = std::nullopt);
contents::PersistedEngineProfiles load_engine_profiles(StorePlugin& plugin);
std::expected<void, SaveError> save_engine_profiles(StorePlugin& plugin,
                                                    const contents::PersistedEngineProfiles& profiles,
                                                    std::optional<SaveRevision> revision = std::nullopt);
contents::DisplaySettings load_display_settings(StorePlugin& plugin);
std::expected<void, SaveError> save_display_settings(StorePlugin& plugin,
                                                     const contents::DisplaySettings& settings,
                                                     std::optional<SaveRevision> revision = std::nullopt);
contents::AdvancedSettings load_advanced_settings(StorePlugin& plugin);
std::expected<void, SaveError> save_advanced_settings(StorePlugin& plugin,
                                                      const contents::AdvancedSettings& settings,
                                                      std::optional<SaveRevision> revision = std::nullopt);
contents::BoardDesignSettings load_board_design(StorePlugin& plugin);
std::expected<void, SaveError> save_board_design(StorePlugin& plugin,
                                                 const contents::BoardDesignSettings& settings,
                                                 std::optional<SaveRevision> revision = std::nullopt);

}  // namespace tavum::app::store
