// The game loop: turn by turn from the first move to the end. A user's turn waits for the move the
// game session applied (or a resignation, a declaration, a take-back, the clock, an abort); an
// engine's turn lets the engine play. Around the turns it keeps the ponder searches: a hit sends
// "ponderhit", a miss stops the search, and an engine that has moved ponders on its expected reply.
//
//   co_await run_game_loop(turn);   // returns once the game has ended (its end recorded) or cannot go on
#pragma once

#include "src/app/state/session/sessions/game/turn_support.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::game {

async::Task<void> run_game_loop(GameTurnContext& turn);

}  // namespace tavum::app::state::session::sessions::game
