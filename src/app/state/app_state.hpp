// `AppState`: the one shared state of the application, the handle and eight parts, each behind its
// own asynchronous read/write lock. Built once at start from the settings files:
//
//   auto layout = load_settings<contents::LayoutPrefs>(*handle.store);
//   auto state = AppState::create(handle, explorer_tx, profiles_tx, session_tx, layout);
//   {
//     auto file = co_await state->file->write();
//     file->set_current_file(path);
//   }
//   AppSnapshot snapshot = co_await state->snapshot();
//
// Lock order: code that holds several parts' locks at once takes them in the order of the fields
// below (session first, advanced settings last) and never waits for an earlier part while it holds
// a later one; the snapshot holds all eight read locks at once, so breaking the order deadlocks
// against it. Each part's lock carries its rank in that order, so where assertions are on a task
// that waits for an earlier part while it holds a later one panics, naming both
// (tavum_async/lock_order.hpp). A part lives as long as anyone holds its pointer; no field is replaced after
// construction, and parts change only in place under their write lock.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "src/app/core/app_handle.hpp"
#include "src/app/state/advanced_settings.hpp"
#include "src/app/state/design_profiles.hpp"
#include "src/app/state/display_settings.hpp"
#include "src/app/state/engine_profiles/state.hpp"
#include "src/app/state/explorer/state.hpp"
#include "src/app/state/file/file_state.hpp"
#include "src/app/state/layout_prefs.hpp"
#include "src/app/state/session/state.hpp"
#include "src/app/state/snapshot.hpp"
#include "tavum_async/rw_lock.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state {

template <class T>
using Part = std::shared_ptr<async::RwLock<T>>;

// What the parts need beyond the settings files; each later subsystem fills in its own.
struct AppStateServices {
  std::shared_ptr<engine_profiles::EngineInfoFetcher> engine_info_fetcher;
};

class AppState {
 public:
  // Loads, in this order, the board design, the engine profiles, the recent files, the file
  // settings, the display settings and the advanced settings (each its default when its file cannot
  // be used), builds a record-editing session over the even game, and applies the stored log level.
  static std::shared_ptr<AppState> create(AppHandle handle, explorer::ExplorerNotifier explorer_notifier,
                                          engine_profiles::EngineProfilesNotifier engine_profiles_notifier,
                                          session::SessionNotifier session_notifier,
                                          layout_prefs::LayoutPrefs layout_prefs,
                                          AppStateServices services = {});

  // Every part read under its read lock, taken in field order and held until the whole is copied.
  async::Task<AppSnapshot> snapshot() const;

  const std::shared_ptr<const AppHandle> app_handle;
  const Part<session::SessionState> session;
  const Part<design_profiles::BoardDesignSettings> board_design;
  const Part<engine_profiles::EngineProfilesState> engine_profiles;
  const Part<file::FileState> file;
  const Part<layout_prefs::LayoutPrefs> layout_prefs;
  const Part<display_settings::DisplaySettings> display_settings;
  const Part<explorer::ExplorerState> explorer;
  const Part<advanced_settings::AdvancedSettings> advanced_settings;

  AppState(std::shared_ptr<const AppHandle> handle, Part<session::SessionState> session,
           Part<design_profiles::BoardDesignSettings> board_design,
           Part<engine_profiles::EngineProfilesState> engine_profiles, Part<file::FileState> file,
           Part<layout_prefs::LayoutPrefs> layout_prefs, Part<display_settings::DisplaySettings> display_settings,
           Part<explorer::ExplorerState> explorer, Part<advanced_settings::AdvancedSettings> advanced_settings);
};

// The logging facility's level for a stored log level: the stored level is the most detailed one
// let through. Applied to both filters.
void apply_log_level(advanced_settings::AppLogLevel level);

// The snapshot as the interface receives it. Never fails: a path that is not valid UTF-8 is shown
// with U+FFFD in place of its bad bytes.
std::string snapshot_json(const AppSnapshot& snapshot);

}  // namespace tavum::app::state
