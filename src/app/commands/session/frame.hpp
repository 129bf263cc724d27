// The frame that every session command shares: the entry line, the session part's lock, one
// operation, the success or error line, the event and the answer.
//
//   return change_session(std::move(call), Frame{shown({{"node_id", json::debug_text(node_id)}})},
//                         [node_id](SessionState& session) { return session.remove_node(node_id); });
//
// A body that wraps one operation returns the frame's task instead of awaiting it: g++ 12 destroys
// twice an argument built inside a co_await, and a plain call hands its arguments over as any does.
//
// Every line goes to the target "tavum_lib::app::commands::session": the entry and success lines at
// Trace, the error line (the error's display text) at Error. The write lock is held from before the
// operation until the event has gone out; a failed emit is answered as EventEmit and the change stays.
#pragma once

#include <expected>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "src/app/commands/internal/app_error.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/session/state.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::commands::session {

inline constexpr std::string_view kSessionCommands = "tavum_lib::app::commands::session";

using internal::CallContext;
template <class R>
using Outcome = std::expected<R, AppError>;
using state::session::SessionError;
using state::session::SessionState;
using SessionDone = std::expected<void, SessionError>;
using SessionOperation = std::function<SessionDone(SessionState&)>;

// What a command writes and announces besides its entry line.
struct Frame {
  // The arguments as the entry line shows them, " - name: value, name: value"; empty: none shown.
  std::string arguments;
  bool success_line = true;
  bool error_line = true;
  // {Session} also after a failed operation (the emit's own failure is then ignored): the interface
  // reads the session again to show why.
  bool announces_failure = false;
};

// The arguments part of an entry line from each argument's snake_case name and debug form.
std::string shown(std::initializer_list<std::pair<std::string_view, std::string>> arguments);

void write_entry(const CallContext& call, std::string_view arguments = {});
void write_success(const CallContext& call);
void write_error(const CallContext& call, const SessionError& error);

// The answer of a body called before start-up handed the state over; nothing is logged or locked.
AppError no_state(const CallContext& call);

// {Session} through the state's handle; the emit failure as EventEmit.
Outcome<void> announce_session(const CallContext& call);

// The frame around one operation under the session write lock, {Session} on success.
async::Task<Outcome<void>> change_session(CallContext call, Frame frame, SessionOperation operation);

}  // namespace tavum::app::commands::session
