#include "src/app/forwarding/forwarding.hpp"

#include <optional>
#include <utility>

#include "src/app/core/emit.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"

namespace tavum::app {

namespace {

void announce(const AppHandle& handle, StateUpdateKind kind) {
  // The forwarders ignore a failed emission: nobody waits for them, and the next signal tries again.
  (void)emit_state_updated(state_updated({kind}), handle);
}

}  // namespace

async::Task<void> forward_explorer_updates(AppHandle handle, const async::Clock& clock,
                                           async::Receiver<state::explorer::ExplorerChanged> signals) {
  bool pending = false;
  while (true) {
    // A timer made anew at every pass: each signal restarts the quiet period.
    auto event = co_await async::select(async::when_received(signals),
                                        async::only_if(pending, async::when_reached(clock.after(kExplorerQuiet))));
    if (event.index() == 0) {
      if (!std::get<0>(event)) co_return;
      pending = true;
    } else {
      pending = false;
      announce(handle, StateUpdateKind::Explorer);
    }
  }
}

async::Task<void> forward_engine_profile_updates(
    AppHandle handle, async::Receiver<state::engine_profiles::ProfilesChanged> signals) {
  // The received value is held before it is tested: with the co_await in the loop condition the
  // optimised g++ 12 build ended the task with an illegal instruction.
  while (true) {
    const std::optional<state::engine_profiles::ProfilesChanged> signal = co_await signals.receive();
    if (!signal) co_return;
    announce(handle, StateUpdateKind::EngineProfiles);
  }
}

async::Task<void> forward_session_updates(AppHandle handle, const async::Clock& clock,
                                          async::Receiver<state::session::SessionUpdate> updates) {
  bool session_pending = false;
  bool review_pending = false;
  while (true) {
    auto event = co_await async::select(
        async::when_received(updates),
        async::only_if(session_pending || review_pending, async::when_reached(clock.after(kSessionQuiet))));
    if (event.index() == 0) {
      const std::optional<state::session::SessionUpdate>& update = std::get<0>(event);
      if (!update) co_return;
      if (*update == state::session::SessionUpdate::Session) {
        session_pending = true;
      } else {
        review_pending = true;
      }
    } else if (session_pending) {
      // The whole session is fetched again, review progress included.
      session_pending = false;
      review_pending = false;
      announce(handle, StateUpdateKind::Session);
    } else {
      review_pending = false;
      announce(handle, StateUpdateKind::ReviewProgress);
    }
  }
}

async::Task<void> check_builtin_profile_on_startup(std::shared_ptr<state::AppState> state) {
  bool started = false;
  {
    auto profiles = co_await state->engine_profiles->write();
    started = co_await profiles->check_profile_info(
        state::engine_profiles::EngineProfileId(state::engine_profiles::kBuiltinEngineId));
  }
  if (started) announce(*state->app_handle, StateUpdateKind::EngineProfiles);
}

}  // namespace tavum::app
