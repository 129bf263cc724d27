// The review task: one engine analyses the current node of the record-editing workspace without a
// time limit, its reports are published in the shared review state and stored on the node, and the
// review follows navigation, MultiPV and think-time changes, pauses at game-end and mated nodes, and
// ends on the cancel signal, the think-time limit, the engine's own best move or an engine failure.
// It reaches the shared state only through `ReviewContext` and never fails: every failure ends in a
// phase and a log record.
//
//   auto [cancel_tx, cancel_rx] = async::signal();
//   runtime.spawn(run_review_task(ReviewTaskInputs{&runtime, settings, engine, shared, notifier,
//                                                  std::move(cancel_rx)}));
#pragma once

#include <memory>
#include <optional>

#include "src/app/state/engine_profiles/state.hpp"
#include "src/app/state/session/sessions/kifu_edit/shared.hpp"
#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {

struct ReviewTaskInputs {
  async::Runtime* runtime = nullptr;
  ReviewSettings settings;
  // The registered profile whose path the settings name; absent: nothing may be started.
  std::optional<engine_profiles::RegisteredEngine> engine;
  std::shared_ptr<KifuEditShared> shared;
  SessionNotifier notifier;
  async::SignalReceiver cancel;
};

async::Task<void> run_review_task(ReviewTaskInputs inputs);

}  // namespace tavum::app::state::session::sessions::kifu_edit
