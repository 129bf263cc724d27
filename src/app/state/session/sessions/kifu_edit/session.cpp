// The record-editing session's operations: the workspace operations under the shared lock, the
// review's start, stop and settings, its views and the hand-over of the workspace at its end.

#include "src/app/state/session/sessions/kifu_edit/session.hpp"

#include <mutex>
#include <shared_mutex>
#include <utility>
#include <variant>

#include "src/app/state/workspace/legal/helpers.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {

namespace {

constexpr std::string_view kKifuEditLogTarget = "tavum_lib::app::state::session::sessions::kifu_edit";

namespace kifu_edit = sessions::kifu_edit;
using workspace::LegalWorkspace;
using workspace::WorkspaceError;

// Lifts a lower layer's error into a SessionError and passes success through. The overload for
// record errors wraps them in a WorkspaceError first, so callers meet the same nesting whichever
// layer failed.
std::expected<void, SessionError> passed_on(std::expected<void, WorkspaceError> done) {
  if (!done) return std::unexpected(SessionError(std::move(done.error())));
  return {};
}

std::expected<void, SessionError> passed_on(std::expected<void, tavum::shogi::kifu::KifuError> done) {
  if (!done) return std::unexpected(SessionError(WorkspaceError(std::move(done.error()))));
  return {};
}

bool is_stopped(const kifu_edit::ReviewPhase& phase) {
  return std::holds_alternative<kifu_edit::ReviewPhase::Stopped>(phase.variant());
}

}  // namespace

KifuEditSession::KifuEditSession(LegalWorkspace workspace)
    : shared_(std::make_shared<kifu_edit::KifuEditShared>(std::move(workspace))) {
  log::info(kKifuEditLogTarget, "KifuEditSession::new: creating new kifu edit session");
}

// ---- Workspace operations ----

std::expected<void, SessionError> KifuEditSession::remove_node(const NodeId& node) {
  // Held until the function returns, so a review task that reads through the same mutex finds the
  // record either before or after the removal. The other operations follow the same pattern.
  std::unique_lock lock(shared_->mutex);
  return passed_on(shared_->workspace.remove_node(node));
}

std::expected<void, SessionError> KifuEditSession::set_comment(const NodeId& node, std::string comment) {
  std::unique_lock lock(shared_->mutex);
  return passed_on(shared_->workspace.set_comment(node, std::move(comment)));
}

void KifuEditSession::set_flipped(bool flipped) {
  std::unique_lock lock(shared_->mutex);
  // Asking for the orientation already in use changes nothing and keeps the animation cache, which
  // a real flip drops.
  if (shared_->workspace.is_flipped() == flipped) return;
  shared_->workspace.set_flipped(flipped);
  shared_->workspace.clear_animation_cache();
}

void KifuEditSession::click_square(const ExtendedSquare& square) {
  std::unique_lock lock(shared_->mutex);
  // Either side may be moved for; only the side to move limits the user.
  (void)workspace::legal::helpers::click_square(
      shared_->workspace, square, workspace::legal::helpers::UserPieceOperationPolicy::allowed_any());
}

void KifuEditSession::clear_changed() {
  std::unique_lock lock(shared_->mutex);
  shared_->workspace.clear_changed();
}

void KifuEditSession::click_outside() {
  std::unique_lock lock(shared_->mutex);
  // Both go in one locked stretch, so no snapshot can show the promotion dialog without the
  // selection or the reverse.
  shared_->workspace.set_selection(std::nullopt);
  shared_->workspace.set_promotion_dialog(std::nullopt);
}

void KifuEditSession::set_game_info(tavum::shogi::kifu::GameInfo info) {
  std::unique_lock lock(shared_->mutex);
  // An edit made through kifu_for_edit is followed by mark_record_changed under the same lock; the
  // false argument says that no node or branch was touched.
  shared_->workspace.kifu_for_edit().set_game_info(std::move(info));
  shared_->workspace.mark_record_changed(/*tree_changed=*/false);
}

void KifuEditSession::set_game_rules(tavum::shogi::kifu::GameRules rules) {
  std::unique_lock lock(shared_->mutex);
  shared_->workspace.kifu_for_edit().set_game_rules(std::move(rules));
  shared_->workspace.mark_record_changed(/*tree_changed=*/false);
}

std::expected<void, SessionError> KifuEditSession::set_child_index(const NodeId& node, std::size_t index) {
  std::unique_lock lock(shared_->mutex);
  return passed_on(shared_->workspace.set_child_index(node, index));
}

void KifuEditSession::set_king_display(tavum::shogi::kifu::KingDisplaySetting setting) {
  std::unique_lock lock(shared_->mutex);
  shared_->workspace.kifu_for_edit().set_king_display(setting);
  shared_->workspace.mark_record_changed(/*tree_changed=*/false);
}

std::expected<void, SessionError> KifuEditSession::return_to_mainline() {
  std::unique_lock lock(shared_->mutex);
  return passed_on(shared_->workspace.return_to_mainline());
}

void KifuEditSession::clear_node_analyses() {
  std::unique_lock lock(shared_->mutex);
  shared_->workspace.kifu_for_edit().clear_node_analyses();
  shared_->workspace.mark_record_changed(/*tree_changed=*/false);
}

std::expected<void, SessionError> KifuEditSession::set_review_analysis(
    const NodeId& node, tavum::shogi::kifu::EngineProfileName profile_name, usi_protocol::SearchInfo info) {
  std::unique_lock lock(shared_->mutex);
  auto stored =
      shared_->workspace.kifu_for_edit().set_review_analysis(node, std::move(profile_name), std::move(info));
  // Tested before the result is moved on below; a failed store leaves the record unmarked.
  if (stored) shared_->workspace.mark_record_changed(/*tree_changed=*/false);
  return passed_on(std::move(stored));
}

void KifuEditSession::click_promotion_dialog(bool promote) {
  std::unique_lock lock(shared_->mutex);
  (void)workspace::legal::helpers::click_promotion_dialog(shared_->workspace, promote);
}

std::expected<void, SessionError> KifuEditSession::return_to_previous_branch() {
  std::unique_lock lock(shared_->mutex);
  return passed_on(shared_->workspace.return_to_previous_branch());
}

std::expected<void, SessionError> KifuEditSession::navigate(const NodeId& node,
                                                            workspace::NavigationAnimationMode mode) {
  std::unique_lock lock(shared_->mutex);
  return passed_on(shared_->workspace.navigate(node, mode));
}

// ---- Review ----

KifuEditSession::ReviewTaskBody KifuEditSession::default_review_task() {
  // Wraps run_review_task as a callable, so that start_review can be given a different body. The
  // lambda captures nothing, so the task does not depend on it staying alive.
  return [](kifu_edit::ReviewTaskInputs inputs) { return kifu_edit::run_review_task(std::move(inputs)); };
}

bool KifuEditSession::is_reviewing() const {
  std::shared_lock lock(shared_->mutex);
  return shared_->review.phase.is_running();
}

async::Task<std::expected<void, SessionError>> KifuEditSession::start_review(
    async::Runtime& runtime, ReviewSettings settings, std::optional<engine_profiles::RegisteredEngine> engine,
    SessionNotifier notifier, ReviewTaskBody body) {
  if (is_reviewing())
    co_return std::unexpected(SessionError(SessionError::OperationNotAllowed{"既に検討中です"}));
  // A task that has ended, or that stop_review has only signalled, may still have its handle here.
  // Waiting for it keeps two tasks from working on the same state, and it must come before the
  // block below because it leaves the phase at Stopped.
  co_await stop_review_async();
  log::info(kKifuEditLogTarget, "KifuEditSession::start_review: starting review");
  {
    // Set in one locked step before the task is spawned, so the task finds its settings and target
    // in place and Starting cannot overwrite a phase it has published.
    std::unique_lock lock(shared_->mutex);
    shared_->review.phase = kifu_edit::ReviewPhase(kifu_edit::ReviewPhase::Starting{});
    shared_->review.settings = settings;
    shared_->review.target_node_id = shared_->workspace.current_node_id();
    // Kept apart from the settings, which update_review_settings may replace during the run; empty
    // when no engine was given.
    shared_->running_profile = engine ? std::optional(engine->name) : std::nullopt;
  }
  // A copy, because the task's inputs below take the original by move.
  notifier_.emplace(notifier);
  auto [cancel_tx, cancel_rx] = async::signal();
  // The inputs hold their own reference to the shared state, which keeps it alive for the task and
  // is what unwrap_workspace later looks for in the use count.
  auto join = runtime.spawn(body(kifu_edit::ReviewTaskInputs{
      &runtime, std::move(settings), std::move(engine), shared_, std::move(notifier), std::move(cancel_rx)}));
  review_task_.emplace(ReviewTaskHandle{std::move(cancel_tx), std::move(join)});
  co_return std::expected<void, SessionError>();
}

// Stops without waiting: it sends the cancel signal and sets Stopped at once, but leaves the
// handle in review_task_. A later stop_review_async, such as the one at the head of start_review,
// can then still wait for the task to end. With no review running it succeeds and does nothing.
std::expected<void, SessionError> KifuEditSession::stop_review() {
  if (!is_reviewing()) return {};
  log::info(kKifuEditLogTarget, "KifuEditSession::stop_review: stopping review");
  if (review_task_ && review_task_->cancel) {
    // Moved out and reset so that the signal is sent once; a later stop finds no sender.
    async::SignalSender cancel = std::move(*review_task_->cancel);
    review_task_->cancel.reset();
    cancel.send();
  }
  {
    std::unique_lock lock(shared_->mutex);
    shared_->review.phase = kifu_edit::ReviewPhase(kifu_edit::ReviewPhase::Stopped{});
  }
  notifier_.reset();
  return {};
}

async::Task<void> KifuEditSession::stop_review_async() {
  // Asks for the handle and not for is_reviewing, since a task that has finished or was already
  // signalled still has to be joined.
  if (!review_task_) co_return;
  log::info(kKifuEditLogTarget, "KifuEditSession::stop_review_async: stopping review and waiting");
  // Taken out before the wait, so a second call made meanwhile finds no handle and does not join
  // the same task again.
  ReviewTaskHandle handle = std::move(*review_task_);
  review_task_.reset();
  // The sender is absent when stop_review has used it; the join is awaited all the same.
  if (handle.cancel) handle.cancel->send();
  // An ended, panicked or cancelled task are all the same here.
  if (handle.join) (void)co_await handle.join->join();
  {
    // Locked only after the wait, never across it, and written after the join so that the ended
    // task cannot replace Stopped with a phase of its own.
    std::unique_lock lock(shared_->mutex);
    shared_->review.phase = kifu_edit::ReviewPhase(kifu_edit::ReviewPhase::Stopped{});
  }
  notifier_.reset();
}

std::expected<void, SessionError> KifuEditSession::update_review_settings(ReviewSettings settings) {
  std::unique_lock lock(shared_->mutex);
  // Checked under the same lock as the write, so the review's phase cannot change between the two.
  if (!shared_->review.phase.is_running()) {
    return std::unexpected(SessionError(SessionError::OperationNotAllowed{"検討中ではありません"}));
  }
  // The task is not restarted. ReviewContext reads the multi-PV count and think time from these
  // settings on each call, so a new value counts from the next read.
  shared_->review.settings = std::move(settings);
  return {};
}

// ---- Views ----

kifu_edit::ReviewState KifuEditSession::review_state() const {
  std::shared_lock lock(shared_->mutex);
  return shared_->review;
}

ActiveSessionSnapshot KifuEditSession::build_snapshot(bool with_analyses) const {
  // One lock covers the record and the review state, so both come from the same moment. A stopped
  // review is left out of the snapshot.
  std::shared_lock lock(shared_->mutex);
  ActiveSessionSnapshot::KifuEdit edit{
      with_analyses ? shared_->workspace.snapshot() : shared_->workspace.snapshot_without_analyses(),
      is_stopped(shared_->review.phase) ? std::nullopt : std::optional(shared_->review)};
  return ActiveSessionSnapshot(std::move(edit));
}

ActiveSessionSnapshot KifuEditSession::snapshot() const {
  // While a review runs, its progress comes through its own snapshot, not through the record's
  // analyses.
  return build_snapshot(/*with_analyses=*/!is_reviewing());
}

ActiveSessionSnapshot KifuEditSession::snapshot_without_analyses() const {
  return build_snapshot(false);
}

std::optional<ReviewProgressSnapshot> KifuEditSession::review_progress_snapshot() const {
  std::shared_lock lock(shared_->mutex);
  if (is_stopped(shared_->review.phase)) return std::nullopt;
  const LegalWorkspace& workspace = shared_->workspace;
  // This reference and the ones below point into the shared state; the snapshot is built from them
  // before the lock goes at the end of the function.
  const NodeId& current = workspace.current_node_id();
  std::optional<usi_protocol::SearchInfo> current_analysis;
  const auto& analyses = workspace.kifu().node_analyses();
  if (auto found = analyses.find(current); found != analyses.end()) {
    // An analysis of another kind on the node, or none at all, leaves the field empty.
    if (const auto* review = std::get_if<tavum::shogi::kifu::ReviewAnalysis>(&found->second)) {
      current_analysis = review->search_info;
    }
  }
  // The engine that runs, not whatever the settings were changed to name since.
  tavum::shogi::kifu::EngineProfileName profile =
      shared_->running_profile.value_or(shared_->review.settings.engine_profile);
  return ReviewProgressSnapshot{shared_->review, std::move(current_analysis), current, std::move(profile)};
}

// ---- Ending ----

async::Task<LegalWorkspace> KifuEditSession::into_workspace_async(KifuEditSession session) {
  log::info(kKifuEditLogTarget, "KifuEditSession::into_workspace_async: ending kifu edit session");
  // The task must have ended and dropped its reference first, or unwrap_workspace would have to
  // copy the workspace.
  co_await session.stop_review_async();
  co_return std::move(session).unwrap_workspace();
}

// Uses the session up: shared_ is null afterwards, so no other operation may be called on it.
LegalWorkspace KifuEditSession::unwrap_workspace() && {
  std::shared_ptr<kifu_edit::KifuEditShared> shared = std::move(shared_);
  // With a count of 1 nobody else can reach the state, so the workspace is moved out without a
  // lock. With 2, someone may still be reading or writing it, and it is copied under the lock
  // instead.
  if (shared.use_count() == 1) return std::move(shared->workspace);
  log::error(kKifuEditLogTarget, "KifuEditSession: workspace still referenced by a running task; rebuilding");
  std::shared_lock lock(shared->mutex);
  // The copy keeps the unsaved mark and the revision, and stands where the user stood.
  return shared->workspace.copy();
}

}  // namespace tavum::app::state::session
