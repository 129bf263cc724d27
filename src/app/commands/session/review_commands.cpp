// The review commands: start, stop and reconfigure the engine review of the record being edited. The
// session layer writes their lines; the commands write only their entry lines.
#include <utility>

#include "src/app/commands/session/session_commands.hpp"
#include "src/app/state/app_state.hpp"

namespace tavum::app::commands::session {

namespace {

Frame review_frame() {
  return Frame{{}, false, false, false};
}

}  // namespace

// Held under the session write lock throughout, also while an earlier review task is waited for: at
// most one review task of a session is ever alive. The engine started is the registered profile the
// settings' path names; the task, not this command, finds out whether it starts.
async::Task<Outcome<void>> start_review(CallContext call, ReviewSettings settings) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call);
  auto session = co_await call.state->session->write();
  std::optional<state::engine_profiles::RegisteredEngine> engine;
  {
    auto profiles = co_await call.state->engine_profiles->read();
    engine = co_await profiles->find_registered_engine(settings.engine_path);
  }
  SessionDone started = co_await session->start_review(*call.runtime, std::move(settings), std::move(engine));
  if (!started) co_return std::unexpected(AppError(std::move(started.error())));
  co_return announce_session(call);
}

async::Task<Outcome<void>> stop_review(CallContext call) {
  return change_session(std::move(call), review_frame(),
                        [](SessionState& session) { return session.stop_review(); });
}

async::Task<Outcome<void>> update_review_settings(CallContext call, ReviewSettings settings) {
  return change_session(std::move(call), review_frame(),
                        [settings = std::move(settings)](SessionState& session) {
                          return session.update_review_settings(settings);
                        });
}

}  // namespace tavum::app::commands::session
