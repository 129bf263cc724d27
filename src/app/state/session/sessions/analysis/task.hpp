// The analysis task: selects the nodes of the range, starts the engine once, and for each node sends
// its position, lets the engine think for the think time, follows its reports into the shared
// progress, stops the search and stores the final report, Black's view, on the node; it ends in
// Completed or Error and signals Session after every change of the progress.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "src/app/state/engine_profiles/state.hpp"
#include "src/app/state/session/sessions/analysis/session.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::analysis {

struct AnalysisTaskInputs {
  async::Runtime* runtime = nullptr;
  std::shared_ptr<AnalysisShared> shared;
  SessionNotifier notifier;
  tavum::shogi::kifu::Kifu kifu;  // a copy taken at the spawn; only read
  std::vector<NodeId> rows;       // the move list's node ids at the spawn, in row order
  AnalysisSettings settings;
  std::optional<engine_profiles::RegisteredEngine> engine;
  async::SignalReceiver cancel;
};

async::Task<void> run_analysis_task(AnalysisTaskInputs inputs);

}  // namespace tavum::app::state::session::sessions::analysis
