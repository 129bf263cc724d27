/*
 * Runs one session operation between its log lines and its event. change_session checks the state
 * before it logs, waits for the write lock, calls the operation, then writes a closing line and
 * emits. The helpers keep no state of their own, so a body of another shape can call them
 * directly.
 */
#include "src/app/commands/session/frame.hpp"

#include <fmt/format.h>

#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/app_state.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::session {

std::string shown(std::initializer_list<std::pair<std::string_view, std::string>> arguments) {
  std::string text;
  for (const auto& [name, value] : arguments) {
    // Only the first pair finds text empty: {"a", "1"}, {"b", "2"} gives " - a: 1, b: 2".
    text += text.empty() ? " - " : ", ";
    text += name;
    text += ": ";
    text += value;
  }
  return text;
}

void write_entry(const CallContext& call, std::string_view arguments) {
  log::trace(kSessionCommands, "Command: {}{}", call.name, arguments);
}

void write_success(const CallContext& call) {
  log::trace(kSessionCommands, "Command: {} - success", call.name);
}

void write_error(const CallContext& call, const SessionError& error) {
  log::error(kSessionCommands, "Command: {} - error: {}", call.name, error.message());
}

AppError no_state(const CallContext& call) {
  return internal::state_not_ready(call);
}

Outcome<void> announce_session(const CallContext& call) {
  return internal::emit(call, {StateUpdateKind::Session});
}

async::Task<Outcome<void>> change_session(CallContext call, Frame frame, SessionOperation operation) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call, frame.arguments);
  // The entry line is already out, so a command still waiting here shows in the log.
  auto session = co_await call.state->session->write();
  SessionDone done = operation(*session);
  if (!done) {
    if (frame.error_line) write_error(call, done.error());
    if (frame.announces_failure) (void)announce_session(call);
    // The error is moved out last because write_error reads it above.
    co_return std::unexpected(AppError(std::move(done.error())));
  }
  if (frame.success_line) write_success(call);
  co_return announce_session(call);
}

}  // namespace tavum::app::commands::session
