/*
 * Edits the engine-profile list in memory for a command, then writes it to disk and tells the
 * interface. Most commands hand their edit as a coroutine lambda to change_and_save, which runs it
 * under the list's write lock, copies the list and lets the lock go before save_and_announce
 * touches the disk. Reordering takes the lock itself because it must know whether anything changed
 * before it saves. The two info commands skip the save and call announce directly. The lambdas
 * work on locals of the command's frame, so the whole chain has to be awaited before a result is
 * read.
 */
#include "src/app/commands/engine_profiles/engine_profile_commands.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <utility>

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/save_failure.hpp"
#include "src/app/core/emit.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::engine_profiles {

namespace {

namespace profiles = state::engine_profiles;
using profiles::EngineProfilesState;

constexpr std::string_view kModule = kEngineProfileCommandsModule;

// What a command saves: the list as it was when its change was made, with the revision that orders
// it among other saves.
struct ListCopy {
  profiles::PersistedEngineProfiles profiles;
  store::SaveRevision revision;
};

// Each command returns this before its first use of call.state; the helpers below dereference that
// pointer unchecked. The test comes after the command's opening trace line, so a refused call is
// still logged.
AppError no_state(const CallContext& call) {
  return AppError::InvalidState{
      fmt::format("Command {} needs the application state, which is not ready yet", call.name)};
}

// With the part's lock held.
async::Task<ListCopy> copy_under_lock(const EngineProfilesState& list, store::StorePlugin& plugin) {
  // The list is copied and the revision drawn under one hold of the lock, so no other change can
  // fall between them. If A edits before B, B's copy already contains A's edit and its revision is
  // drawn after A's.
  profiles::PersistedEngineProfiles stored = co_await list.to_persisted();
  co_return ListCopy{std::move(stored), plugin.next_revision()};
}

// Needs a non-null call.state. The emitter's own error is carried inside EventEmit, so its text
// reaches the caller of the command.
std::expected<void, AppError> announce(const CallContext& call) {
  auto emitted = emit_state_updated(state_updated({StateUpdateKind::EngineProfiles}), *call.state->app_handle);
  if (!emitted) return std::unexpected(AppError(AppError::EventEmit{std::move(emitted.error())}));
  return {};
}

// Saves the copy and announces the change; the change stays in memory whatever fails. A failed save
// answers before a failed announcement: the file being behind is what the user must learn. The copy
// is the caller's: g++ 12 destroys a moved-in coroutine argument twice.
async::Task<std::expected<void, AppError>> save_and_announce(const CallContext& call, const ListCopy& copy,
                                                             const std::string& success_line) {
  store::StorePlugin& plugin = *call.state->app_handle->store;
  // The lambda borrows the plugin and the copy by reference. Both outlive the blocking work
  // because this coroutine stays suspended until the result is back, and the copy sits in the
  // awaiting caller's frame.
  auto saved = co_await call.runtime->run_blocking(
      [&plugin, &copy] { return store::save_settings(plugin, copy.profiles, copy.revision); });
  // The success line depends on the save alone: it is logged even when the announcement after it
  // fails.
  if (saved) log::trace(kModule, "{}", success_line);
  // Runs before the save result is examined, so that listeners hear of a change that is in memory
  // but not on disk. If both steps fail, the announcement's error is dropped.
  std::expected<void, AppError> announced = announce(call);
  if (!saved) co_return std::unexpected(internal::save_failure(store::kEngineProfilesStore, saved.error()));
  co_return announced;
}

// Makes the change under the list's write lock, takes the copy to save with it, then saves and
// announces without a lock held. The success line is read after the change, which may compose it.
template <class Change>
async::Task<std::expected<void, AppError>> change_and_save(const CallContext& call, Change change,
                                                           const std::string& success_line) {
  // Declared outside the block because it is filled under the lock and read after the lock is
  // gone.
  std::optional<ListCopy> copy;
  {
    auto list = co_await call.state->engine_profiles->write();
    // The edit returns nothing, so a refusal inside the list looks like a change here: renaming u1
    // to a name already held still saves and announces the unaltered list. The closure lives in
    // this frame as a parameter, which keeps its captures valid while its coroutine runs.
    co_await change(*list);
    copy = co_await copy_under_lock(*list, *call.state->app_handle->store);
  }
  auto done = co_await save_and_announce(call, *copy, success_line);
  co_return done;
}

}  // namespace

async::Task<Outcome<EngineProfileId>> add_engine_profile(CallContext call) {
  log::trace(kModule, "Command: add_engine_profile");
  if (!call.state) co_return std::unexpected(no_state(call));
  // Both locals are filled by the lambda under the lock and read after it: the success line when
  // the save is done, the id when the command answers.
  EngineProfileId id;
  std::string success;
  auto add = [&](EngineProfilesState& list) -> async::Task<void> {
    id = co_await list.add_profile();
    success = fmt::format("Command: add_engine_profile - success: id={}", id.text());
  };
  auto done = co_await change_and_save(call, add, success);
  // On failure the new id is not returned, although the added profile stays in the list.
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return id;
}

async::Task<Outcome<void>> remove_engine_profile(CallContext call, EngineProfileId id) {
  log::trace(kModule, "Command: remove_engine_profile - id: {}", json::debug_text(id));
  if (!call.state) co_return std::unexpected(no_state(call));
  auto remove = [&id](EngineProfilesState& list) -> async::Task<void> {
    list.remove_profile(id);
    // remove_profile is a plain call with nothing to await; this statement makes the lambda a
    // coroutine, which change_and_save needs because it awaits the edit.
    co_return;
  };
  const std::string success = "Command: remove_engine_profile - success";
  auto done = co_await change_and_save(call, remove, success);
  co_return done;
}

async::Task<Outcome<void>> rename_engine_profile(CallContext call, EngineProfileId id,
                                                 tavum::shogi::kifu::EngineProfileName new_name) {
  log::trace(kModule, "Command: rename_engine_profile - id: {}, new_name: {}", json::debug_text(id),
             json::debug_text(new_name));
  if (!call.state) co_return std::unexpected(no_state(call));
  auto rename = [&](EngineProfilesState& list) -> async::Task<void> {
    // Moving the name out is sound because change_and_save runs the edit exactly once, and the
    // trace above has already used it.
    co_await list.rename_profile(id, std::move(new_name));
  };
  const std::string success = "Command: rename_engine_profile - success";
  auto done = co_await change_and_save(call, rename, success);
  co_return done;
}

async::Task<Outcome<std::optional<EngineProfileId>>> copy_engine_profile(CallContext call, EngineProfileId id) {
  log::trace(kModule, "Command: copy_engine_profile - id: {}", json::debug_text(id));
  if (!call.state) co_return std::unexpected(no_state(call));
  // Stays empty when the list refuses the copy, as for the built-in profile or an unknown id. The
  // command then succeeds with an empty answer, and the unchanged list is still saved and
  // announced.
  std::optional<EngineProfileId> new_id;
  std::string success;
  auto copy = [&](EngineProfilesState& list) -> async::Task<void> {
    new_id = co_await list.copy_profile(id);
    success = fmt::format("Command: copy_engine_profile - success: new_id={}", json::debug_text(new_id));
  };
  auto done = co_await change_and_save(call, copy, success);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return new_id;
}

async::Task<Outcome<void>> reorder_engine_profiles(CallContext call, std::vector<EngineProfileId> ids) {
  log::trace(kModule, "Command: reorder_engine_profiles - {} ids", ids.size());
  if (!call.state) co_return std::unexpected(no_state(call));
  bool changed = false;
  std::optional<ListCopy> copy;
  {
    auto list = co_await call.state->engine_profiles->write();
    changed = list->reorder(ids);
    // Copying only after a real change also means that no store revision is drawn for an order
    // that stays as it was. A refused order counts as unchanged too.
    if (changed) copy = co_await copy_under_lock(*list, *call.state->app_handle->store);
  }
  const std::string success = fmt::format("Command: reorder_engine_profiles - success (changed={})", changed);
  // An order that did not change is neither saved nor announced.
  if (!changed) {
    // save_and_announce normally logs this line, so the path that skips it has to do so itself.
    log::trace(kModule, "{}", success);
    co_return Outcome<void>{};
  }
  // The copy is set here, since changed is true exactly when it was filled.
  auto done = co_await save_and_announce(call, *copy, success);
  co_return done;
}

async::Task<Outcome<void>> check_engine_profile_info(CallContext call, EngineProfileId id) {
  log::trace(kModule, "Command: check_engine_profile_info - id: {}", json::debug_text(id));
  if (!call.state) co_return std::unexpected(no_state(call));
  bool started = false;
  {
    // Starting a fetch moves the profile to its fetching state, hence the write lock. The block
    // ends before the announcement, so the lock is not held while listeners are told.
    auto list = co_await call.state->engine_profiles->write();
    started = co_await list->check_profile_info(id);
  }
  // Logged before the announcement, so this line appears even if announcing fails.
  log::trace(kModule, "Command: check_engine_profile_info - success (started={})", started);
  // A check that started nothing changed nothing: announcing it would have the interface check
  // again in answer, for ever.
  if (!started) co_return Outcome<void>{};
  co_return announce(call);
}

async::Task<Outcome<void>> retry_engine_profile_info(CallContext call, EngineProfileId id) {
  log::trace(kModule, "Command: retry_engine_profile_info - id: {}", json::debug_text(id));
  if (!call.state) co_return std::unexpected(no_state(call));
  bool started = false;
  {
    auto list = co_await call.state->engine_profiles->write();
    // Unlike a check, a retry also starts a fetch for a profile whose last one failed.
    started = co_await list->retry_profile_info(id);
  }
  if (started) {
    auto announced = announce(call);
    // Leaves before the success line, so a retry whose announcement fails logs no success.
    if (!announced) co_return announced;
  }
  log::trace(kModule, "Command: retry_engine_profile_info - success (started={})", started);
  co_return Outcome<void>{};
}

async::Task<Outcome<void>> update_engine_profile_path(CallContext call, EngineProfileId id, std::string path) {
  // Converted first so that the trace shows the path in its debug form and the lambda can move the
  // finished path into the list.
  std::filesystem::path engine_path(std::move(path));
  log::trace(kModule, "Command: update_engine_profile_path - id: {}, path: {}", json::debug_text(id),
             json::debug_text(engine_path));
  if (!call.state) co_return std::unexpected(no_state(call));
  auto update = [&](EngineProfilesState& list) -> async::Task<void> {
    co_await list.update_profile_path(id, std::move(engine_path));
  };
  const std::string success = "Command: update_engine_profile_path - success";
  auto done = co_await change_and_save(call, update, success);
  co_return done;
}

async::Task<Outcome<void>> update_engine_profile_option_values(CallContext call, EngineProfileId id,
                                                               tavum::shogi::usi::OptionValues option_values) {
  log::trace(kModule, "Command: update_engine_profile_option_values - id: {}, option_values: {}",
             json::debug_text(id), json::debug_text(option_values));
  if (!call.state) co_return std::unexpected(no_state(call));
  auto update = [&](EngineProfilesState& list) -> async::Task<void> {
    // For a user profile the given values replace the whole set: sending only MultiPV to a profile
    // that held Hash leaves only MultiPV.
    co_await list.update_profile_option_values(id, std::move(option_values));
  };
  const std::string success = "Command: update_engine_profile_option_values - success";
  auto done = co_await change_and_save(call, update, success);
  co_return done;
}

async::Task<Outcome<void>> reset_engine_profile_option_values(CallContext call, EngineProfileId id) {
  log::trace(kModule, "Command: reset_engine_profile_option_values - id: {}", json::debug_text(id));
  if (!call.state) co_return std::unexpected(no_state(call));
  // A user profile ends with no stored values, while the built-in one goes back to the defaults
  // computed for the machine.
  auto reset = [&id](EngineProfilesState& list) -> async::Task<void> { co_await list.reset_profile_option_values(id); };
  const std::string success = "Command: reset_engine_profile_option_values - success";
  auto done = co_await change_and_save(call, reset, success);
  co_return done;
}

}  // namespace tavum::app::commands::engine_profiles
