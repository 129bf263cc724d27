// One move of an engine side: the running search taken over after a ponder hit, or the current
// position and a "go" from the game clock; then one wait over the search's end, the commands, the
// engine's reports, the opponent's ponder reports and a 100 ms clock check, until the best move is
// played or the turn ends otherwise.
//
//   EngineTurnOutcome outcome = co_await run_engine_turn(turn, std::move(engine), Color::Black,
//                                                        std::move(handover), std::move(opponent));
//
// Each changed report becomes the side's thinking state (scores in Black's view) and, with a profile
// name, its game analysis on the node it searched. The game's end is recorded by the loop.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "src/app/state/session/sessions/game/ponder.hpp"
#include "src/app/state/session/sessions/game/turn_support.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::game {

struct EngineTurnOutcome {
  // The search ended and its result was processed; `game_end` when the turn ended the game,
  // `ponder_move` (the engine's expected reply) only after a move was played.
  struct Completed {
    UsiEngine engine;
    std::optional<GameMove> ponder_move;
    std::optional<GameEnd> game_end;
  };
  struct TimeUp {
    UsiEngine engine;
    Color color = Color::Black;
  };
  // The game is being shut down; the engine has been released.
  struct Aborted {};
  // Driving the engine failed (the client's error or the record's position, as text); the engine has
  // been released.
  struct Failed {
    std::string error;
  };
  std::variant<Completed, TimeUp, Aborted, Failed> value;
};

async::Task<EngineTurnOutcome> run_engine_turn(GameTurnContext& turn, UsiEngine engine, Color color,
                                               std::optional<SearchHandover> handover,
                                               std::optional<OpponentPonderView> opponent);

}  // namespace tavum::app::state::session::sessions::game
