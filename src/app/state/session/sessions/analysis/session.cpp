/*
 * Two sides of one locked state meet here. The task changes it through the AnalysisSharedState
 * steps, which take no lock themselves and so must run with the mutex held exclusively. The
 * session hands out copies made under the shared lock and itself changes only the orientation, the
 * changed mark and the Stopping phase. spawn_task gives the task its own record and rows, and
 * into_workspace_async cancels and joins that task before it takes the workspace out.
 */
#include "src/app/state/session/sessions/analysis/session.hpp"

#include <mutex>
#include <utility>

#include "src/app/state/session/sessions/analysis/task.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::analysis {

namespace {

constexpr std::string_view kLogTarget = "tavum_lib::app::state::session::sessions::analysis";

// The other fields keep their defaults, so assigning the result over a progress also drops its
// counts, current node and report.
AnalysisProgress progress_in(AnalysisPhase phase) {
  AnalysisProgress progress;
  progress.phase = std::move(phase);
  return progress;
}

}  // namespace

// ---- The task's steps ----

void AnalysisSharedState::start_node(std::size_t total, std::size_t index, const NodeId& node) {
  (void)workspace.navigate(node, workspace::NavigationAnimationMode::AlwaysForward);
  // The phase repeats what the plain fields below hold, so both are written in one step. For the
  // third of five nodes, total is 5 while index and completed are 2.
  progress.phase = AnalysisPhase(AnalysisPhase::Running{total, index, node, std::nullopt});
  progress.current_info.reset();
  progress.current_display_pvs.clear();
  progress.current_node_id = node;
  progress.total = static_cast<std::uint32_t>(total);
  progress.completed = static_cast<std::uint32_t>(index);
  progress.current_started_at.reset();
}

// The report is kept twice, in the Running phase and in the plain fields. In another phase, such
// as Stopping, the phase is left alone, so a late report does not turn it back into Running.
void AnalysisSharedState::set_current_info(usi_protocol::SearchInfo report,
                                           std::vector<usi_protocol::DisplayPv> display_pvs) {
  if (const auto* running = std::get_if<AnalysisPhase::Running>(&progress.phase.variant())) {
    AnalysisPhase::Running updated = *running;
    updated.current_info = report;
    progress.phase = AnalysisPhase(std::move(updated));
  }
  progress.current_info = std::move(report);
  progress.current_display_pvs = std::move(display_pvs);
}

// start_node has set completed to the node's index, so the increment makes it index + 1, the same
// value the next start_node writes.
void AnalysisSharedState::record_result(const NodeId& node, usi_protocol::SearchInfo report) {
  if (workspace.kifu_for_edit().set_review_analysis(node, engine_profile, std::move(report))) {
    workspace.mark_record_changed(/*tree_changed=*/false);
  }
  ++progress.completed;
  progress.last_completed_node_id = node;
  progress.current_started_at.reset();
}

// One number fills both counts, so a run cancelled after 3 of 10 nodes ends as 3 of 3.
// last_completed_node_id is kept.
void AnalysisSharedState::finish(std::uint32_t analysed) {
  progress.phase = AnalysisPhase(AnalysisPhase::Completed{});
  progress.total = analysed;
  progress.completed = analysed;
  progress.current_node_id.reset();
  progress.current_info.reset();
  progress.current_started_at.reset();
  progress.current_display_pvs.clear();
}

void AnalysisSharedState::set_error(std::string message) {
  progress.phase = AnalysisPhase(AnalysisPhase::Error{std::move(message)});
  progress.total = 0;
  progress.completed = 0;
  progress.current_node_id.reset();
  progress.current_info.reset();
  progress.current_started_at.reset();
  progress.current_display_pvs.clear();
}

// ---- The session ----

AnalysisSession::AnalysisSession(workspace::LegalWorkspace workspace, AnalysisSettings settings)
    : settings_(std::move(settings)),
      shared_(std::make_shared<AnalysisShared>(
          AnalysisSharedState{progress_in(AnalysisPhase(AnalysisPhase::Preparing{})), std::move(workspace),
                              settings_.engine_profile})) {
  log::info(kLogTarget, "AnalysisSession::new: creating new analysis session");
}

void AnalysisSession::spawn_task(async::Runtime& runtime, SessionNotifier notifier,
                                 std::optional<engine_profiles::RegisteredEngine> engine) {
  // The optional lets the copy be made inside the lock's scope and moved into the task after the
  // lock is released.
  std::optional<tavum::shogi::kifu::Kifu> kifu;
  std::vector<NodeId> rows;
  {
    std::shared_lock lock(shared_->mutex);
    kifu.emplace(shared_->state.workspace.kifu());
    for (const auto& item : shared_->state.workspace.move_list().items)
      rows.push_back(item.node_id);
  }
  auto [cancel_tx, cancel_rx] = async::signal();
  auto join = runtime.spawn(run_analysis_task(AnalysisTaskInputs{&runtime, shared_, std::move(notifier),
                                                                 std::move(*kifu), std::move(rows), settings_,
                                                                 std::move(engine), std::move(cancel_rx)}));
  task_.emplace(TaskHandle{std::move(cancel_tx), std::move(join)});
}

AnalysisSessionSnapshot AnalysisSession::snapshot() const {
  std::shared_lock lock(shared_->mutex);
  // Workspace and progress are read under one lock, so no step of the task can fall between them.
  return AnalysisSessionSnapshot{shared_->state.workspace.snapshot(), settings_, shared_->state.progress};
}

AnalysisProgress AnalysisSession::progress() const {
  std::shared_lock lock(shared_->mutex);
  return shared_->state.progress;
}

void AnalysisSession::set_flipped(bool flipped) {
  std::unique_lock lock(shared_->mutex);
  // An unchanged orientation returns early and keeps the animation cache.
  if (shared_->state.workspace.is_flipped() == flipped) return;
  shared_->state.workspace.set_flipped(flipped);
  shared_->state.workspace.clear_animation_cache();
}

void AnalysisSession::clear_changed() {
  std::unique_lock lock(shared_->mutex);
  shared_->state.workspace.clear_changed();
}

async::Task<workspace::LegalWorkspace> AnalysisSession::into_workspace_async(AnalysisSession session,
                                                                             SessionNotifier notifier) {
  log::info(kLogTarget, "AnalysisSession::into_workspace_async: ending analysis session");
  {
    std::unique_lock lock(session.shared_->mutex);
    session.shared_->state.progress = progress_in(AnalysisPhase(AnalysisPhase::Stopping{}));
  }
  notify(notifier, SessionUpdate::Session);
  if (session.task_) {
    TaskHandle handle = std::move(*session.task_);
    session.task_.reset();
    // Without the signal the join would last until the task had worked through its whole range.
    if (handle.cancel) handle.cancel->send();
    // A task that panicked or was ended by the runtime is waited for all the same.
    (void)co_await handle.join.join();
  }
  std::shared_ptr<AnalysisShared> shared = std::move(session.shared_);
  // The joined task has already reset its share, so a count of one means nobody else can reach the
  // workspace and it is moved out without the lock.
  if (shared.use_count() == 1) co_return std::move(shared->state.workspace);
  // Someone else still holds the state: hand on a copy with every result and both marks rather than
  // ending the program.
  log::error(kLogTarget, "AnalysisSession: shared state still has references; copying the workspace out");
  std::shared_lock lock(shared->mutex);
  co_return shared->state.workspace.copy();
}

}  // namespace tavum::app::state::session::sessions::analysis
