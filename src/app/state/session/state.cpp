#include "src/app/state/session/state.hpp"

#include "tavum_async/panic.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {

namespace {
constexpr std::string_view kLogTarget = "tavum_lib::app::state::session";
}

KifuEditSession::KifuEditSession(workspace::LegalWorkspace workspace)
    : shared_(std::make_shared<Shared>(std::move(workspace))) {
  log::info(kLogTarget, "KifuEditSession::new: creating new kifu edit session");
}

sessions::kifu_edit::ReviewState KifuEditSession::review_state() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->review;
}

ActiveSessionSnapshot KifuEditSession::snapshot() const {
  std::lock_guard lock(shared_->mutex);
  const bool stopped =
      std::holds_alternative<sessions::kifu_edit::ReviewPhase::Stopped>(shared_->review.phase.variant());
  const bool failed =
      std::holds_alternative<sessions::kifu_edit::ReviewPhase::Error>(shared_->review.phase.variant());
  // While a review thinks, its progress comes through its own snapshot, not through the record's
  // analyses.
  ActiveSessionSnapshot::KifuEdit edit{
      stopped || failed ? shared_->workspace.snapshot() : shared_->workspace.snapshot_without_analyses(),
      stopped ? std::nullopt : std::optional(shared_->review)};
  return ActiveSessionSnapshot(std::move(edit));
}

SessionState::SessionState(SessionSettings settings, ActiveSession active, SessionNotifier notifier)
    : settings_(std::move(settings)), active_(std::move(active)), notifier_(std::move(notifier)) {}

const ActiveSession& SessionState::active_session() const {
  if (!active_) async::panic("Active session must exist");
  return *active_;
}

sessions::SessionType SessionState::session_type() const {
  return std::visit([](const KifuEditSession&) { return sessions::SessionType::KifuEdit; }, active_session());
}

SessionSnapshot SessionState::snapshot() const {
  return SessionSnapshot{settings_, std::visit([](const auto& session) { return session.snapshot(); },
                                               active_session())};
}

}  // namespace tavum::app::state::session
