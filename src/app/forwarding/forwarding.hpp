// The background tasks that tell the interface of changes no command made: three forwarders turn the
// notifiers' signals into "state-updated-event" emissions, merging bursts, and one task checks the
// built-in engine profile at start. Each forwarder runs until every sender of its channel is gone.
//
//   runtime.spawn(forward_explorer_updates(handle, runtime.clock(), std::move(explorer_rx)));
//
// Explorer and session signals are announced 50 ms after the last of a burst (a steady stream
// postpones the event until it pauses); a pending Session swallows a pending ReviewProgress, and
// the two never go out together. Engine-profile signals are announced one by one at once. A failed
// emission is ignored: the next signal emits again.
#pragma once

#include <chrono>
#include <memory>

#include "src/app/core/app_handle.hpp"
#include "src/app/state/app_state.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/clock.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app {

inline constexpr std::chrono::milliseconds kExplorerQuiet{50};
inline constexpr std::chrono::milliseconds kSessionQuiet{50};

async::Task<void> forward_explorer_updates(AppHandle handle, const async::Clock& clock,
                                           async::Receiver<state::explorer::ExplorerChanged> signals);
async::Task<void> forward_engine_profile_updates(
    AppHandle handle, async::Receiver<state::engine_profiles::ProfilesChanged> signals);
async::Task<void> forward_session_updates(AppHandle handle, const async::Clock& clock,
                                          async::Receiver<state::session::SessionUpdate> updates);

// Starts the fetch of the built-in profile's engine information when it needs one, and then
// announces the profiles.
async::Task<void> check_builtin_profile_on_startup(std::shared_ptr<state::AppState> state);

}  // namespace tavum::app
