// The start-position edit's commands: a handicap's or a preset's position, the side to move, and the
// two ways out. Cancelling always succeeds; a finish that the board's position refuses announces all
// the same, so the interface reads the edit's validation again.
#include <utility>

#include "src/app/commands/session/session_commands.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::session {

async::Task<Outcome<void>> set_turn(CallContext call, shogi::rules::Color turn) {
  std::string arguments = shown({{"turn", json::debug_text(turn)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [turn](SessionState& session) { return session.set_turn(turn); });
}

async::Task<Outcome<void>> apply_handicap(CallContext call, kifu::Handicap handicap) {
  std::string arguments = shown({{"handicap", json::debug_text(handicap)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [handicap](SessionState& session) { return session.apply_handicap(handicap); });
}

async::Task<Outcome<void>> apply_board_preset(CallContext call, kifu::BoardPreset preset) {
  std::string arguments = shown({{"preset", json::debug_text(preset)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [preset](SessionState& session) { return session.apply_board_preset(preset); });
}

async::Task<Outcome<void>> finish_start_position_edit(CallContext call) {
  return change_session(std::move(call), Frame{{}, true, true, true},
                        [](SessionState& session) { return session.finish_start_position_edit(); });
}

async::Task<Outcome<void>> cancel_start_position_edit(CallContext call) {
  return change_session(std::move(call), Frame{{}, true, false, false},
                        [](SessionState& session) -> SessionDone {
                          session.cancel_start_position_edit();
                          return {};
                        });
}

}  // namespace tavum::app::commands::session
