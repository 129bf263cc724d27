// What the settings commands share after their change: the refusal of a call that came before the
// state was built, the save of a copy taken under the part's lock, and the answer once the change is
// saved and announced.
//
//   auto guard = co_await call.state->display_settings->write();
//   guard->piece_sound_volume = volume;
//   auto copy = *guard;
//   store::SaveRevision revision = plugin_of(call).next_revision();   // with the copy, under the lock
//   guard = {};
//   auto saved = save_copy(call, store::kDisplaySettingsStore, copy, revision);
//   co_return settled(std::move(saved), emit(call, {StateUpdateKind::DisplaySettings}));
#pragma once

#include <expected>
#include <initializer_list>
#include <string>

#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/internal/save_failure.hpp"
#include "src/app/emit.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/store/store.hpp"

namespace tavum::app::commands::internal {

using Done = std::expected<void, AppError>;

// The answer of a settings command called before start-up handed the state over.
AppError state_not_ready(const CallContext& call);

store::StorePlugin& plugin_of(const CallContext& call);

// "state-updated-event" with these kinds, through the state's handle; the emit failure as an AppError.
Done emit(const CallContext& call, std::initializer_list<StateUpdateKind> kinds);
Done emit(const CallContext& call, const std::vector<StateUpdateKind>& kinds);

// A failed save is answered even when the emit failed too: the file on disk is behind what the user
// sees, and that is the thing to tell.
Done settled(Done saved, Done emitted);

// Writes `copy` on the calling task, as the store's other callers do. The revision, taken under the
// lock with the copy, keeps an older copy that is written late from replacing a newer one in the file.
template <class T>
Done save_copy(const CallContext& call, const store::StoreSpec& spec, const T& copy, store::SaveRevision revision) {
  auto saved = store::save_to_store(plugin_of(call), spec, copy, revision);
  if (!saved) return std::unexpected(save_failure(spec, saved.error()));
  return {};
}

}  // namespace tavum::app::commands::internal
