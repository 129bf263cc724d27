#include "src/app/state/session/state.hpp"

#include "tavum_async/panic.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {

namespace {
constexpr std::string_view kLogTarget = "tavum_lib::app::state::session";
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
