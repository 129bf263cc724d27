// Pondering: an engine side searches on its opponent's time the position after the move it expects
// ("go ponder"). A hit ("ponderhit") lets its next turn take the running search over; a miss stops
// and drops the search.
//
//   auto started = co_await start_ponder(turn, std::move(engine), Color::White, predicted);
//   PonderHandover handover = take_ponder_handover(turn.ponders, Color::White);   // at White's turn
//   co_await stop_pending_ponder(turn);                                             // game over
//
// Before the first move the engine of the side not to move predicts the opening move with a short
// search of its own and ponders on it (`run_initial_ponder`), while the user may already resign or
// the game be aborted.
#pragma once

#include <expected>
#include <string>
#include <variant>

#include "src/app/state/session/sessions/game/turn_support.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::game {

// The receivers of a running search that an engine turn takes over.
struct SearchHandover {
  ReportReceiver info;
  async::SignalReceiver done;
};

// What the start of an engine's turn learns of its ponder search.
struct PonderHandover {
  struct None {};
  // "ponderhit" was sent: the search goes on as the turn's own.
  struct Hit {
    SearchHandover search;
  };
  // The opponent played something else or nothing was sent: the search must be stopped.
  struct NeverHit {
    GameMove predicted;
  };
  std::variant<None, Hit, NeverHit> value;
};

// Starts the side's ponder search on `predicted` from the current node and puts the engine back.
// On failure (the record's position, or the client's error, as its text) the engine has been released.
async::Task<std::expected<void, std::string>> start_ponder(GameTurnContext& turn, UsiEngine engine, Color side,
                                                           GameMove predicted);

// Takes the side's ponder record out of the table.
PonderHandover take_ponder_handover(PonderTable& ponders, Color side);

// Stops every pending ponder search; engines whose stop succeeds go back into the table.
async::Task<void> stop_pending_ponder(GameTurnContext& turn);
// For a game that ends at once (an abort): every pending ponder search is stopped in the background,
// where its engine then ends, so the game never waits for an engine that ignores "stop".
void abandon_pending_ponder(GameTurnContext& turn);
// The same for one searching engine.
void retire_in_background(async::Runtime& runtime, UsiEngine engine);

// The opening prediction and its ponder, watching the commands meanwhile; true when the game ended
// during it (resignation, declaration, abort or an engine failure), with the end recorded.
async::Task<bool> run_initial_ponder(GameTurnContext& turn);

}  // namespace tavum::app::state::session::sessions::game
