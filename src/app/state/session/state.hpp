// The session part of the application state: the session settings, the one active session and the
// notifier through which sessions and their tasks announce changes. The record-editing session is
// the resting one: it holds the record's workspace behind a lock of its own.
//
//   SessionState state(SessionSettings{}, KifuEditSession(LegalWorkspace::create(std::move(kifu), false)),
//                      std::move(session_notifier));
//   SessionSnapshot snapshot = state.snapshot();   // under the session part's read lock
//
// The other kinds of session (start-position editing, analysis, games) join `ActiveSession` with
// their own issues; so far every active session edits a record.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "src/app/state/session/notifier.hpp"
#include "src/app/state/session/settings.hpp"
#include "src/app/state/session/snapshot.hpp"
#include "src/app/state/session/sessions/kifu_edit/review.hpp"
#include "src/app/state/session/sessions/session_type.hpp"
#include "src/app/state/workspace/legal/mod.hpp"
#include "tavum_async/channel.hpp"

namespace tavum::app::state::session {

class KifuEditSession {
 public:
  // Review stopped, no review task.
  explicit KifuEditSession(workspace::LegalWorkspace workspace);

  // The workspace and the review state, each read under the session's own lock.
  ActiveSessionSnapshot snapshot() const;
  sessions::kifu_edit::ReviewState review_state() const;

  // Runs `change` on the workspace under the session's lock.
  template <class F>
  decltype(auto) with_workspace(F&& change) {
    std::lock_guard lock(shared_->mutex);
    return std::forward<F>(change)(shared_->workspace);
  }

 private:
  struct Shared {
    explicit Shared(workspace::LegalWorkspace w) : workspace(std::move(w)) {}
    mutable std::mutex mutex;
    workspace::LegalWorkspace workspace;
    sessions::kifu_edit::ReviewState review;
  };
  // Shared with the review task once there is one.
  std::shared_ptr<Shared> shared_;
};

using ActiveSession = std::variant<KifuEditSession>;

class SessionState {
 public:
  SessionState(SessionSettings settings, ActiveSession active, SessionNotifier notifier);

  const SessionSettings& settings() const { return settings_; }
  sessions::SessionType session_type() const;
  // Absent only while an operation that switches session kinds holds the part's write lock.
  std::optional<ActiveSession>& active() { return active_; }
  const std::optional<ActiveSession>& active() const { return active_; }
  const SessionNotifier& notifier() const { return notifier_; }

  // Panics with "Active session must exist" when there is no active session.
  SessionSnapshot snapshot() const;

 private:
  const ActiveSession& active_session() const;

  SessionSettings settings_;
  std::optional<ActiveSession> active_;
  SessionNotifier notifier_;
};

}  // namespace tavum::app::state::session
