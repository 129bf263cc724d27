/*
 * Supplies the closing steps that explorer command bodies share: saving the explorer's settings
 * and telling the interface that state has changed. save_and_announce runs the two in that order.
 * Both reach through call.state without testing it, so a body must first check it and answer
 * no_state when it is null.
 */
#include "src/app/commands/explorer/command_support.hpp"

#include <fmt/format.h>

#include "src/app/commands/internal/save_failure.hpp"
#include "src/app/core/emit.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/app/store/store_async.hpp"

namespace tavum::app::commands::explorer {

AppError no_state(const CallContext& call) {
  return AppError::InvalidState{
      fmt::format("Command {} needs the application state, which is not ready yet", call.name)};
}

Outcome<void> emit_explorer(const CallContext& call, bool file_changed) {
  const StateUpdatedEvent event = file_changed
                                      ? state_updated({StateUpdateKind::Explorer, StateUpdateKind::File})
                                      : state_updated({StateUpdateKind::Explorer});
  auto emitted = emit_state_updated(event, *call.state->app_handle);
  if (!emitted) return std::unexpected(AppError::EventEmit{std::move(emitted.error())});
  return {};
}

async::Task<Outcome<void>> save_explorer_settings(const CallContext& call) {
  store::StorePlugin& plugin = *call.state->app_handle->store;
  std::optional<state::explorer::PersistedExplorer> copy;
  std::optional<store::SaveRevision> revision;
  {
    // Copy and revision are taken under one read lock, so no change can fall between them. With
    // the revision taken later, an older copy could carry a higher number than a newer one.
    auto explorer = co_await call.state->explorer->read();
    copy = explorer->persisted();
    revision = plugin.next_revision();
  }
  // The lock is gone by now, so a slow write to disk does not hold up commands that change the
  // explorer.
  auto saved = co_await store::save_to_store_async(*call.runtime, plugin, store::kPersistedExplorerStore,
                                                   std::move(*copy), *revision);
  if (!saved) co_return std::unexpected(internal::save_failure(store::kPersistedExplorerStore, saved.error()));
  co_return Outcome<void>{};
}

async::Task<Outcome<void>> save_and_announce(const CallContext& call) {
  // A failed save is kept and not returned at once: the state in memory has changed all the same,
  // so the interface must still hear of it.
  const Outcome<void> saved = co_await save_explorer_settings(call);
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  co_return saved;
}

}  // namespace tavum::app::commands::explorer
