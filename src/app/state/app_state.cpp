/*
 * Builds the application's shared state from its stored settings and copies it out again as one
 * consistent whole. At start, create() loads each settings value, wraps it in its own ranked lock
 * and hands the finished parts to the constructor, which only moves them into place. Later,
 * snapshot() takes the read locks in the same rank order and keeps them until the copy is
 * complete; snapshot_json() turns that copy into text. The ranks given in create(), the field
 * order in the class and the locking order in snapshot() have to agree.
 */
#include "src/app/state/app_state.hpp"

#include <utility>

#include "src/app/state/preference_rules.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/startup.hpp"

namespace tavum::app::state {

namespace {

// The rank goes into the lock itself, so the order check needs nothing from the code that later
// takes the lock.
template <class T>
Part<T> part(T value, async::LockRank rank) {
  return std::make_shared<async::RwLock<T>>(std::move(value), rank);
}

}  // namespace

// The two enumerations run in opposite directions: the stored one starts at Trace = 0, while the
// filter grows with the detail let through. Subtracting from 5 turns one into the other: Trace
// gives 5, Info gives 5 - 2 = 3 and Error gives 5 - 4 = 1. Adding or reordering a stored level
// breaks this arithmetic.
void apply_log_level(advanced_settings::AppLogLevel level) {
  log::apply_app_log_level(static_cast<log::LevelFilter>(5 - static_cast<unsigned>(level)));
}

// Public so that std::make_shared can reach it. It sets no ranks of its own, so parts built
// elsewhere must already carry the right ones.
AppState::AppState(std::shared_ptr<const AppHandle> handle, Part<session::SessionState> session_part,
                   Part<design_profiles::BoardDesignSettings> board_design_part,
                   Part<engine_profiles::EngineProfilesState> engine_profiles_part, Part<file::FileState> file_part,
                   Part<layout_prefs::LayoutPrefs> layout_prefs_part,
                   Part<display_settings::DisplaySettings> display_settings_part,
                   Part<explorer::ExplorerState> explorer_part,
                   Part<advanced_settings::AdvancedSettings> advanced_settings_part)
    : app_handle(std::move(handle)),
      session(std::move(session_part)),
      board_design(std::move(board_design_part)),
      engine_profiles(std::move(engine_profiles_part)),
      file(std::move(file_part)),
      layout_prefs(std::move(layout_prefs_part)),
      display_settings(std::move(display_settings_part)),
      explorer(std::move(explorer_part)),
      advanced_settings(std::move(advanced_settings_part)) {}

std::shared_ptr<AppState> AppState::create(AppHandle handle, explorer::ExplorerNotifier explorer_notifier,
                                           engine_profiles::EngineProfilesNotifier engine_profiles_notifier,
                                           session::SessionNotifier session_notifier,
                                           layout_prefs::LayoutPrefs layout_prefs_value,
                                           AppStateServices services) {
  // May come out empty, as when no resource folder is known; the state is still built, with a
  // built-in profile that has no path.
  std::optional<std::filesystem::path> builtin_path =
      engine_profiles::resolve_builtin_engine_path(handle.resource_folder);
  // The handle is copied, not moved, because the next line still reads its store pointer, which
  // must not be null.
  auto shared_handle = std::make_shared<const AppHandle>(handle);
  store::StorePlugin& plugin = *handle.store;

  shogi::kifu::Kifu kifu{shogi::BoardSfen()};
  session::SessionState session_state(
      session::SessionSettings{},
      session::KifuEditSession(workspace::LegalWorkspace::create(std::move(kifu), /*is_flipped=*/false)),
      std::move(session_notifier));

  using store::load_settings;
  namespace stored = store::contents;
  design_profiles::BoardDesignSettings board_design_value = load_settings<stored::BoardDesignSettings>(plugin);
  engine_profiles::EngineProfilesState profiles(load_settings<stored::PersistedEngineProfiles>(plugin),
                                                std::move(engine_profiles_notifier), std::move(builtin_path),
                                                std::move(services.engine_info_fetcher));
  // Loaded in a statement of its own so that the recent files are surely read before the file
  // settings; as two arguments of one call their order would be unspecified.
  file::RecentFiles recent = load_settings<stored::RecentFiles>(plugin);
  file::FileState file_state = file::file_state_from(std::move(recent), load_settings<stored::FileSettings>(plugin));
  // The display and advanced settings pass through held_to_rules, so the parts start from its
  // result and not from the raw file contents.
  display_settings::DisplaySettings display = held_to_rules(load_settings<stored::DisplaySettings>(plugin));
  explorer::ExplorerState explorer_state(std::move(explorer_notifier));
  advanced_settings::AdvancedSettings advanced = held_to_rules(load_settings<stored::AdvancedSettings>(plugin));
  // Comes after all the loads, so whatever they log is still filtered by the level in force
  // before.
  apply_log_level(advanced.log_level);

  // The lock order is the order of the fields.
  return std::make_shared<AppState>(
      std::move(shared_handle), part(std::move(session_state), {1, "session"}),
      part(std::move(board_design_value), {2, "board_design"}), part(std::move(profiles), {3, "engine_profiles"}),
      part(std::move(file_state), {4, "file"}), part(std::move(layout_prefs_value), {5, "layout_prefs"}),
      part(display, {6, "display_settings"}), part(std::move(explorer_state), {7, "explorer"}),
      part(advanced, {8, "advanced_settings"}));
}

async::Task<AppSnapshot> AppState::snapshot() const {
  // Each guard lives to the end, so that no part read can change before the whole is copied; they
  // are released in reverse order.
  AppSnapshot result;
  // The guards are named locals of the coroutine: a temporary would give its lock back at the end
  // of the statement, and a writer could then change the part before the later ones are read.
  auto session_guard = co_await session->read();
  result.session = session_guard->snapshot();
  auto board_design_guard = co_await board_design->read();
  result.board_design = *board_design_guard;
  auto engine_profiles_guard = co_await engine_profiles->read();
  // This snapshot is a task of its own, so any wait in it happens with the session, board design
  // and engine profile locks held.
  result.engine_profiles = co_await engine_profiles_guard->snapshot();
  auto file_guard = co_await file->read();
  result.file = *file_guard;
  auto layout_guard = co_await layout_prefs->read();
  result.layout_prefs = *layout_guard;
  auto display_guard = co_await display_settings->read();
  result.display_settings = *display_guard;
  auto explorer_guard = co_await explorer->read();
  result.explorer = co_await explorer_guard->snapshot();
  auto advanced_guard = co_await advanced_settings->read();
  result.advanced_settings = *advanced_guard;
  co_return result;
}

std::string snapshot_json(const AppSnapshot& snapshot) { return json::serialize_lossy_paths(snapshot); }

}  // namespace tavum::app::state
