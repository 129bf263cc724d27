/*
 * Resets settings in steps of one pattern: under the part's write lock the state is changed and a
 * save revision drawn, and once the lock is released the new value goes to save_copy with that
 * revision. reset_all_settings awaits one step before it starts the next and gathers the results
 * in a single Done. The file switches have a step of their own because their part holds more than
 * the two switches, and the engine profiles because both their reset and their copy are awaited.
 */
#include "src/app/commands/settings_reset/settings_reset.hpp"

#include <utility>
#include <vector>

#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/settings_files.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::settings_reset {

namespace {

using internal::CallContext;
using internal::Done;
namespace profiles = state::engine_profiles;

// The first failure is the one answered; later steps run all the same.
void keep_first_failure(Done& first, Done step) {
  // A Done tests true while it holds no failure. With the results success, failure A, failure B,
  // the second call stores A and the third leaves it in place.
  if (first && !step) first = std::move(step);
}

async::Task<Done> reset_file_switches(CallContext call) {
  std::optional<state::file::FileSettings> copy;
  store::SaveRevision revision;
  {
    auto file = co_await call.state->file->write();
    file->set_auto_save_enabled(false);
    file->set_confirm_analysis_overwrite(false);
    copy = state::file::file_settings(*file);
    // Drawn while the lock is still held, so that revisions follow the order in which writers
    // changed the part. Drawn after the release, an older copy could carry the newer revision.
    revision = internal::plugin_of(call).next_revision();
  }
  co_return internal::save_copy(call, store::kFileSettingsStore, *copy, revision);
}

// The part replaced whole by its default, which is then saved.
template <class T>
async::Task<Done> reset_to_default(CallContext call, const state::Part<T>& part,
                                   const store::StoreFile& store_file) {
  store::SaveRevision revision;
  {
    auto held = co_await part->write();
    *held = T{};
    // Read after the assignment above, so the level put in force is the default one and not the
    // user's. The other part types have no such step, and the branch is not compiled for them.
    if constexpr (std::is_same_v<T, state::advanced_settings::AdvancedSettings>) {
      state::apply_log_level(held->log_level);
    }
    revision = internal::plugin_of(call).next_revision();
  }
  // A fresh T{} is the value just stored, so nothing has to be copied out from under the lock.
  co_return internal::save_copy(call, store_file, T{}, revision);
}

async::Task<Done> reset_engine_profiles(CallContext call) {
  std::optional<profiles::PersistedEngineProfiles> copy;
  store::SaveRevision revision;
  {
    auto list = co_await call.state->engine_profiles->write();
    co_await list->reset_to_builtin_defaults();
    // Taken after the reset and under the same lock, so no other writer's change can slip into the
    // copy.
    copy = co_await list->to_persisted();
    revision = internal::plugin_of(call).next_revision();
  }
  co_return internal::save_copy(call, store::kEngineProfilesStore, *copy, revision);
}

}  // namespace

async::Task<std::expected<void, AppError>> reset_all_settings(CallContext call,
                                                              bool include_engine_profiles) {
  log::info(kSettingsResetModule, "Command: {} - include_engine_profiles: {}", call.name,
            include_engine_profiles);
  // Checked before the first step, since the steps dereference call.state without a check of their
  // own.
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  Done first_failure;
  keep_first_failure(first_failure, co_await reset_file_switches(call));
  keep_first_failure(first_failure,
                     co_await reset_to_default(call, call.state->board_design, store::kBoardDesignStore));
  keep_first_failure(first_failure, co_await reset_to_default(call, call.state->display_settings,
                                                              store::kDisplaySettingsStore));
  keep_first_failure(first_failure, co_await reset_to_default(call, call.state->advanced_settings,
                                                              store::kAdvancedSettingsStore));
  std::vector<StateUpdateKind> kinds = {StateUpdateKind::File, StateUpdateKind::BoardDesign,
                                        StateUpdateKind::DisplaySettings, StateUpdateKind::AdvancedSettings};
  if (include_engine_profiles) {
    keep_first_failure(first_failure, co_await reset_engine_profiles(call));
    // Announced even if the save failed, because the profiles in memory have changed by then.
    kinds.push_back(StateUpdateKind::EngineProfiles);
  }
  co_return internal::settled(std::move(first_failure), internal::emit(call, kinds));
}

}  // namespace tavum::app::commands::settings_reset
