// The commands that move through the record, reorder its branches and turn the board. Only a record
// being edited moves; in the other kinds a move is a success that changes nothing.
#include <utility>

#include "src/app/commands/session/session_commands.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::session {

async::Task<Outcome<void>> navigate(CallContext call, NodeId node_id,
                                    state::workspace::NavigationAnimationMode mode) {
  std::string arguments =
      shown({{"node_id", json::debug_text(node_id)}, {"animation_mode", json::debug_text(mode)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [node_id = std::move(node_id), mode](SessionState& session) {
                          return session.navigate(node_id, mode);
                        });
}

async::Task<Outcome<void>> return_to_mainline(CallContext call) {
  return change_session(std::move(call), Frame{},
                        [](SessionState& session) { return session.return_to_mainline(); });
}

async::Task<Outcome<void>> return_to_previous_branch(CallContext call) {
  return change_session(std::move(call), Frame{},
                        [](SessionState& session) { return session.return_to_previous_branch(); });
}

// The parent is shown but not consulted: the child moves among the children of its own parent.
async::Task<Outcome<void>> set_child_index(CallContext call, NodeId parent_id, NodeId child_id,
                                           tavum::json::usize new_index) {
  std::string arguments = shown({{"parent_id", json::debug_text(parent_id)},
                                 {"child_id", json::debug_text(child_id)},
                                 {"new_index", std::to_string(new_index)}});
  return change_session(
      std::move(call), Frame{std::move(arguments)},
      [parent_id = std::move(parent_id), child_id = std::move(child_id), new_index](SessionState& session) {
        return session.set_child_index(parent_id, child_id, static_cast<std::size_t>(new_index));
      });
}

async::Task<Outcome<void>> set_flipped(CallContext call, bool flipped) {
  std::string arguments = shown({{"flipped", flipped ? "true" : "false"}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [flipped](SessionState& session) { return session.set_flipped(flipped); });
}

}  // namespace tavum::app::commands::session
