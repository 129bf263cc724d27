// The commands that steer a running game. Resigning, declaring, moving at once and taking back hand
// the request to the game (success: the game took it; the game task then acts and announces its own
// changes); aborting ends the game and goes back to editing its record.
#include <cstdint>
#include <utility>

#include "src/app/commands/session/session_commands.hpp"
#include "src/app/state/app_state.hpp"

namespace tavum::app::commands::session {

namespace {

// The session layer writes the lines of a game request; the command writes only its entry line.
Frame game_frame() {
  return Frame{{}, false, false, false};
}

}  // namespace

async::Task<Outcome<void>> resign(CallContext call, shogi::rules::Color color) {
  return change_session(std::move(call), game_frame(),
                        [color](SessionState& session) { return session.resign_game(color); });
}

async::Task<Outcome<void>> declare_win(CallContext call, shogi::rules::Color color) {
  return change_session(std::move(call), game_frame(),
                        [color](SessionState& session) { return session.declare_win_game(color); });
}

async::Task<Outcome<void>> take_back(CallContext call, tavum::json::usize move_count) {
  return change_session(std::move(call), game_frame(), [move_count](SessionState& session) {
    return session.take_back_game(static_cast<std::size_t>(move_count));
  });
}

async::Task<Outcome<void>> instant_move(CallContext call) {
  return change_session(std::move(call), game_frame(),
                        [](SessionState& session) { return session.instant_move(); });
}

// The session lock stays held while the game task and its engines stop, so every other session
// command finds record editing in place.
async::Task<Outcome<kifu::GameEnd>> abort_game(CallContext call) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call);
  auto session = co_await call.state->session->write();
  std::expected<kifu::GameEnd, SessionError> end = session->abort_game();
  if (!end) co_return std::unexpected(AppError(std::move(end.error())));
  SessionDone edited = co_await session->start_session(
      SessionType::KifuEdit, state::session::SessionStartServices{*call.runtime, std::nullopt, {}});
  if (!edited) co_return std::unexpected(AppError(std::move(edited.error())));
  if (auto announced = announce_session(call); !announced)
    co_return std::unexpected(std::move(announced.error()));
  co_return *end;
}

}  // namespace tavum::app::commands::session
