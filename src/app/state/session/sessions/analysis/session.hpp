// The analysis session: a record analysed position by position with one engine for a fixed time
// each, every result stored on its node. The session holds its settings, the state it shares with
// its task (the progress the interface shows, the workspace, the profile name the results carry) and
// the task's handle; the work is the task's (task.hpp).
//
//   AnalysisSession session(std::move(workspace), settings);
//   session.spawn_task(runtime, notifier, registered_engine);
//   AnalysisSessionSnapshot view = session.snapshot();
//   auto workspace = co_await AnalysisSession::into_workspace_async(std::move(session), notifier);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "src/app/state/engine_profiles/state.hpp"
#include "src/app/state/session/types/analysis.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::analysis {

using tavum::shogi::kifu::EngineProfileName;
using tavum::shogi::kifu::NodeId;

// The progress and the record; the operations below are the task's steps on them.
struct AnalysisSharedState {
  AnalysisProgress progress;
  workspace::LegalWorkspace workspace;
  EngineProfileName engine_profile;  // every result is stored under this name

  // The workspace follows the node; its search has not started yet.
  void start_node(std::size_t total, std::size_t index, const NodeId& node);
  void set_current_info(usi_protocol::SearchInfo report, std::vector<usi_protocol::DisplayPv> display_pvs);
  // Stores the report as the node's review analysis (a failure to store is ignored) and counts it.
  void record_result(const NodeId& node, usi_protocol::SearchInfo report);
  void finish(std::uint32_t analysed);
  void set_error(std::string message);
};

// The shared state behind its lock, which neither side holds across a wait.
struct AnalysisShared {
  explicit AnalysisShared(AnalysisSharedState s) : state(std::move(s)) {}
  mutable std::shared_mutex mutex;
  AnalysisSharedState state;
};

class AnalysisSession {
 public:
  // Preparing, no task yet.
  AnalysisSession(workspace::LegalWorkspace workspace, AnalysisSettings settings);

  // Starts the task over a copy of the record and of the move list's rows. `engine` is the registered
  // profile the settings' path names; absent: the run fails at once without starting anything.
  void spawn_task(async::Runtime& runtime, SessionNotifier notifier,
                  std::optional<engine_profiles::RegisteredEngine> engine);

  AnalysisSessionSnapshot snapshot() const;
  AnalysisProgress progress() const;
  const AnalysisSettings& settings() const { return settings_; }
  void set_flipped(bool flipped);
  void clear_changed();

  // Runs `look` on the workspace under the read side of the state's lock.
  template <class F>
  decltype(auto) read_workspace(F&& look) const {
    std::shared_lock lock(shared_->mutex);
    return std::forward<F>(look)(std::as_const(shared_->state.workspace));
  }

  // Writes Stopping, stops the task, waits for it and hands back the workspace with every stored
  // result, its marks and its revision.
  static async::Task<workspace::LegalWorkspace> into_workspace_async(AnalysisSession session,
                                                                     SessionNotifier notifier);

 private:
  struct TaskHandle {
    std::optional<async::SignalSender> cancel;
    async::JoinHandle<void> join;
  };

  std::optional<TaskHandle> task_;
  AnalysisSettings settings_;
  std::shared_ptr<AnalysisShared> shared_;
};

}  // namespace tavum::app::state::session::sessions::analysis
