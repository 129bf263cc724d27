// What the settings commands share after their change: the refusal of a call that came before the
// state was built, the save of a copy taken under the part's lock, and the answer once the change is
// saved and announced.
//
//   Done saved = co_await change_and_save_copy<DisplaySettings>(
//       call, call.state->display_settings, store::kDisplaySettingsStore,
//       [volume](DisplaySettings& settings) { settings.piece_sound_volume = volume; });
//   co_return settled(std::move(saved), emit(call, {StateUpdateKind::DisplaySettings}));
#pragma once

#include <expected>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/save_failure.hpp"
#include "src/app/core/emit.hpp"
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
Done save_copy(const CallContext& call, const store::StoreFile& store_file, const T& copy,
               store::SaveRevision revision) {
  auto saved = store::save_to_store(plugin_of(call), store_file, copy, revision);
  if (!saved) return std::unexpected(save_failure(store_file, saved.error()));
  return {};
}

// The change and the copy under the part's write lock, the save of the copy after the release: no
// reader waits for the file.
template <class T>
async::Task<Done> change_and_save_copy(CallContext call, state::Part<T> part,
                                       const store::StoreFile& store_file, std::function<void(T&)> change) {
  std::optional<T> copy;
  store::SaveRevision revision;
  {
    auto held = co_await part->write();
    change(*held);
    copy = *held;
    revision = plugin_of(call).next_revision();
  }
  co_return save_copy(call, store_file, *copy, revision);
}

}  // namespace tavum::app::commands::internal
