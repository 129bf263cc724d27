// The commands that edit the active session's record (comments, nodes, kings, game information,
// stored analyses) and the one that reads a node's stored analysis for display. Comment texts and
// analyses are never logged: they are the user's and the engine's, and can be long.
#include <utility>

#include "src/app/commands/session/session_commands.hpp"
#include "src/app/state/app_state.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::session {

// Turns each request into one call on the session. An editing command formats its loggable
// arguments, then hands change_session the call, a frame holding that text and a closure that
// makes the edit and returns the session's answer. The display query at the end takes its own
// path: it checks the state, writes its entry line and looks the node up under the read lock.
async::Task<Outcome<void>> set_comment(CallContext call, NodeId node_id, std::string comment) {
  // Formatted before the call below, because C++ leaves the order of function arguments open:
  // formatted inside it, the id could be read after its move into the closure.
  std::string arguments = shown({{"node_id", json::debug_text(node_id)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [node_id = std::move(node_id), comment = std::move(comment)](SessionState& session) {
                          return session.set_comment(node_id, comment);
                        });
}

async::Task<Outcome<void>> remove_node(CallContext call, NodeId node_id) {
  std::string arguments = shown({{"node_id", json::debug_text(node_id)}});
  // This function is no coroutine: it returns the task, and its parameters are gone once it has
  // returned. The closure therefore owns the id; a captured reference would dangle if the edit ran
  // later.
  return change_session(
      std::move(call), Frame{std::move(arguments)},
      [node_id = std::move(node_id)](SessionState& session) { return session.remove_node(node_id); });
}

async::Task<Outcome<void>> set_game_info(CallContext call, kifu::GameInfo info) {
  std::string arguments = shown({{"info", json::debug_text(info)}});
  return change_session(
      std::move(call), Frame{std::move(arguments)},
      [info = std::move(info)](SessionState& session) { return session.set_game_info(info); });
}

async::Task<Outcome<void>> set_king_display(CallContext call, kifu::KingDisplaySetting setting) {
  std::string arguments = shown({{"setting", json::debug_text(setting)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [setting](SessionState& session) { return session.set_king_display(setting); });
}

async::Task<Outcome<void>> set_review_analysis(CallContext call, NodeId node_id,
                                               kifu::EngineProfileName profile_name,
                                               usi_protocol::SearchInfo analysis) {
  std::string arguments =
      shown({{"node_id", json::debug_text(node_id)}, {"profile_name", json::debug_text(profile_name)}});
  return change_session(
      std::move(call), Frame{std::move(arguments)},
      [node_id = std::move(node_id), profile_name = std::move(profile_name), analysis = std::move(analysis)](
          SessionState& session) { return session.set_review_analysis(node_id, profile_name, analysis); });
}

async::Task<Outcome<void>> clear_node_analyses(CallContext call) {
  return change_session(std::move(call), Frame{},
                        [](SessionState& session) { return session.clear_node_analyses(); });
}

async::Task<Outcome<std::optional<state::session::NodeDisplayPvs>>> get_display_pvs_for_node(CallContext call,
                                                                                             NodeId node_id) {
  // Comes first, because the session lock below is reached through the state.
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call, shown({{"node_id", json::debug_text(node_id)}}));
  // The guard lives until the coroutine ends, so the record cannot change while the lookup runs.
  auto session = co_await call.state->session->read();
  std::optional<state::session::NodeDisplayPvs> shown_pvs = session->display_pvs_for_node(node_id);
  // Logs only whether something was found. A node without a stored analysis is a success with an
  // empty optional, which the caller sees as null.
  log::trace(kSessionCommands, "Command: get_display_pvs_for_node - result: {}",
             shown_pvs ? "true" : "false");
  co_return shown_pvs;
}

}  // namespace tavum::app::commands::session
