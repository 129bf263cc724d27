// `KifuEditSession`: the resting session, record editing with the engine review of the current node.
// Its operations run under the session part's lock; the review task shares the workspace and the
// review state with it behind a lock of their own (shared.hpp).
//
//   KifuEditSession session(LegalWorkspace::create(std::move(kifu), /*is_flipped=*/false));
//   session.set_comment(node, "好手");
//   auto workspace = co_await KifuEditSession::into_workspace_async(std::move(session));
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>

#include "src/app/state/engine_profiles/state.hpp"
#include "src/app/state/session/sessions/kifu_edit/shared.hpp"
#include "src/app/state/session/sessions/kifu_edit/task.hpp"
#include "src/app/state/session/types/session_error.hpp"
#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/app/state/session/types/snapshot.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session {

// The resting session: the open record's workspace with its edits and navigation, and the engine
// review of the current node, run by one background task at a time that shares the workspace and the
// review state with the session (sessions/kifu_edit/). Its operations run under the session part's
// lock; only the review task runs beside them.
class KifuEditSession {
 public:
  using NodeId = tavum::shogi::kifu::NodeId;
  using ExtendedSquare = tavum::shogi::ExtendedSquare;
  using ReviewState = sessions::kifu_edit::ReviewState;
  using ReviewSettings = sessions::kifu_edit::ReviewSettings;
  using ReviewTaskBody = std::function<async::Task<void>(sessions::kifu_edit::ReviewTaskInputs)>;

  // Review stopped, no review task.
  explicit KifuEditSession(workspace::LegalWorkspace workspace);

  // ---- Workspace operations (a failure marks nothing) ----
  std::expected<void, SessionError> remove_node(const NodeId& node);
  std::expected<void, SessionError> set_comment(const NodeId& node, std::string comment);
  void set_flipped(bool flipped);
  void click_square(const ExtendedSquare& square);
  void clear_changed();
  void click_outside();
  void set_game_info(tavum::shogi::kifu::GameInfo info);
  void set_game_rules(tavum::shogi::kifu::GameRules rules);
  std::expected<void, SessionError> set_child_index(const NodeId& node, std::size_t index);
  void set_king_display(tavum::shogi::kifu::KingDisplaySetting setting);
  std::expected<void, SessionError> return_to_mainline();
  void clear_node_analyses();
  std::expected<void, SessionError> set_review_analysis(const NodeId& node,
                                                        tavum::shogi::kifu::EngineProfileName profile_name,
                                                        usi_protocol::SearchInfo info);
  void click_promotion_dialog(bool promote);
  std::expected<void, SessionError> return_to_previous_branch();
  std::expected<void, SessionError> navigate(const NodeId& node, workspace::NavigationAnimationMode mode);

  // ---- Review ----
  bool is_reviewing() const;
  // Starts a review of the current node with the engine `engine` (the registered profile the
  // settings' path names; absent: the review fails at once with its Error phase). Waits first for a
  // task that was stopped without waiting. `body` is the review task; tests give a stand-in.
  async::Task<std::expected<void, SessionError>> start_review(async::Runtime& runtime, ReviewSettings settings,
                                                              std::optional<engine_profiles::RegisteredEngine> engine,
                                                              SessionNotifier notifier,
                                                              ReviewTaskBody body = default_review_task());
  // Signals the task without waiting for it; the phase reads Stopped at once.
  std::expected<void, SessionError> stop_review();
  // Signals the task and waits until it has ended.
  async::Task<void> stop_review_async();
  // Replaces the settings of a running review; the task applies them itself.
  std::expected<void, SessionError> update_review_settings(ReviewSettings settings);

  // ---- Views ----
  // The workspace and the review state, each read under the session's own lock.
  ActiveSessionSnapshot snapshot() const;
  ActiveSessionSnapshot snapshot_without_analyses() const;
  ReviewState review_state() const;
  // Absent while the review is stopped.
  std::optional<ReviewProgressSnapshot> review_progress_snapshot() const;

  // ---- Ending ----
  // Stops the review, waits for its task and hands the workspace on.
  static async::Task<workspace::LegalWorkspace> into_workspace_async(KifuEditSession session);
  // The workspace; when a task still holds a share, a copy with its marks and current node.
  workspace::LegalWorkspace unwrap_workspace() &&;

  // Runs `change` on the workspace under the session's lock.
  template <class F>
  decltype(auto) with_workspace(F&& change) {
    std::lock_guard lock(shared_->mutex);
    return std::forward<F>(change)(shared_->workspace);
  }
  // Runs `look` on the workspace under the read side of the session's lock.
  template <class F>
  decltype(auto) read_workspace(F&& look) const {
    std::shared_lock lock(shared_->mutex);
    return std::forward<F>(look)(std::as_const(shared_->workspace));
  }

  static ReviewTaskBody default_review_task();

 private:
  struct ReviewTaskHandle {
    std::optional<async::SignalSender> cancel;
    std::optional<async::JoinHandle<void>> join;
  };

  ActiveSessionSnapshot build_snapshot(bool with_analyses) const;

  // Shared with the review task while one runs.
  std::shared_ptr<sessions::kifu_edit::KifuEditShared> shared_;
  std::optional<ReviewTaskHandle> review_task_;
  std::optional<SessionNotifier> notifier_;
};

}  // namespace tavum::app::state::session
