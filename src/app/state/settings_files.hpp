// The application's eight settings files, one per state part (the file part has two), and their
// loads and saves: each file is named by the type it holds, and every load and save is the generic
// operation of store.hpp over that file's constant.
//
//   StorePlugin plugin(application_store_options(app_identifier));
//   contents::DisplaySettings settings = load_settings<contents::DisplaySettings>(plugin);  // never fails
//   auto saved = save_settings(plugin, settings);                                           // logged when it fails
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

#include "src/app/state/settings_contents.hpp"
#include "src/app/store/store_file.hpp"
#include "src/app/store/store_plugin.hpp"

namespace tavum::app::store {

// The file that holds a type; only the eight types below have one.
template <class Contents>
struct SettingsFile;

// Every file is at version 0: no file has had a format change yet.
template <>
struct SettingsFile<contents::LayoutPrefs> {
  static constexpr StoreFile store_file{"layout_prefs.json", "layout_prefs"};
};
template <>
struct SettingsFile<contents::RecentFiles> {
  static constexpr StoreFile store_file{"recent_files.json", "recent"};
};
template <>
struct SettingsFile<contents::FileSettings> {
  static constexpr StoreFile store_file{"file_settings.json", "settings"};
};
template <>
struct SettingsFile<contents::PersistedExplorer> {
  static constexpr StoreFile store_file{"explorer.json", "state"};
};
template <>
struct SettingsFile<contents::PersistedEngineProfiles> {
  static constexpr StoreFile store_file{"engine_profiles.json", "profiles"};
};
template <>
struct SettingsFile<contents::DisplaySettings> {
  static constexpr StoreFile store_file{"display_settings.json", "settings"};
};
template <>
struct SettingsFile<contents::AdvancedSettings> {
  static constexpr StoreFile store_file{"advanced_settings.json", "settings"};
};
template <>
struct SettingsFile<contents::BoardDesignSettings> {
  static constexpr StoreFile store_file{"board_design.json", "settings"};
};

inline constexpr StoreFile kLayoutPrefsStore = SettingsFile<contents::LayoutPrefs>::store_file;
inline constexpr StoreFile kRecentFilesStore = SettingsFile<contents::RecentFiles>::store_file;
inline constexpr StoreFile kFileSettingsStore = SettingsFile<contents::FileSettings>::store_file;
inline constexpr StoreFile kPersistedExplorerStore = SettingsFile<contents::PersistedExplorer>::store_file;
inline constexpr StoreFile kEngineProfilesStore = SettingsFile<contents::PersistedEngineProfiles>::store_file;
inline constexpr StoreFile kDisplaySettingsStore = SettingsFile<contents::DisplaySettings>::store_file;
inline constexpr StoreFile kAdvancedSettingsStore = SettingsFile<contents::AdvancedSettings>::store_file;
inline constexpr StoreFile kBoardDesignStore = SettingsFile<contents::BoardDesignSettings>::store_file;

// The file's contents, or their defaults when it is missing or unreadable (never fails).
template <class Contents>
Contents load_settings(StorePlugin& plugin);

template <class Contents>
std::expected<void, SaveError> save_settings(StorePlugin& plugin, const Contents& contents,
                                             std::optional<SaveRevision> revision = std::nullopt);

// The eight types with a file, for the one list of instantiations: `X(type)` for each.
#define TAVUM_SETTINGS_FILE_TYPES(X)                                                                 \
  X(contents::LayoutPrefs)                                                                           \
  X(contents::RecentFiles)                                                                           \
  X(contents::FileSettings)                                                                          \
  X(contents::PersistedExplorer)                                                                     \
  X(contents::PersistedEngineProfiles)                                                               \
  X(contents::DisplaySettings)                                                                       \
  X(contents::AdvancedSettings)                                                                      \
  X(contents::BoardDesignSettings)

// Made once, in settings_files.cpp: the files' converters are not compiled again by each caller.
#define TAVUM_DECLARE_SETTINGS_FILE(Contents)                                                         \
  extern template Contents load_settings<Contents>(StorePlugin&);                                    \
  extern template std::expected<void, SaveError> save_settings<Contents>(StorePlugin&, const Contents&, \
                                                                         std::optional<SaveRevision>);
TAVUM_SETTINGS_FILE_TYPES(TAVUM_DECLARE_SETTINGS_FILE)
#undef TAVUM_DECLARE_SETTINGS_FILE

}  // namespace tavum::app::store
