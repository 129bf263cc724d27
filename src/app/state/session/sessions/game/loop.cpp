/*
 * Drives a game by reading the side to move from the shared state and running a user's or an
 * engine's turn until one of them reports that the loop must stop. Engines and ponder searches
 * live in two tables keyed by side, and a pondering engine stays in the engine table while it
 * searches. An engine is moved out of the table to be played or stopped and has to be put back
 * afterwards, or that side's next turn finds none. Each turn settles the ponder searches it
 * affects before it records an end or goes on.
 */
#include "src/app/state/session/sessions/game/loop.hpp"

#include <variant>

#include "src/app/state/session/sessions/game/engine_turn.hpp"
#include "src/app/state/session/sessions/game/ponder.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/search.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::game {

namespace {

namespace usi = tavum::shogi::usi;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using tavum::shogi::rules::flip;

GameEnd engine_failed() { return GameEnd{GameResult::draw(), GameEndReason::EngineFailed}; }

// How the wait for a user's move ended.
struct HumanWaitEnd {
  // Aborted is the default, so an end built with no arguments means an abort; `command` and `side`
  // carry meaning only with the kinds named beside them.
  enum class Kind { Action, TimeUp, Aborted, TakeBack } kind = Kind::Aborted;
  GameCommand command = GameCommand::abort();  // with Action
  Color side = Color::Black;                   // with TimeUp
};

// Whether the side is still to move in a game that goes on: a move that ends the game leaves the
// mover's turn standing beside the recorded end.
bool still_to_move(const SharedGame& shared, Color side) {
  return shared.read([&](const GameSharedState& game) { return !game.game_end && game.current_turn() == side; });
}

// Waits on three sources at once: the clock tick, the command channel and, while there is
// something to watch, the opponent's ponder reports. The index of the event follows the order of
// the branches given to select.
async::Task<HumanWaitEnd> wait_for_human_move(GameTurnContext& turn, Color side,
                                              std::optional<OpponentPonderView> view) {
  // The clock is polled and not awaited, so a side that runs out of time is noticed at the next
  // tick.
  async::Interval ticks(turn.runtime.clock(), turn.timings.tick);
  std::optional<usi_protocol::SearchInfo> last_shown;
  bool watching = view.has_value();
  // Without a view its branch is left out; this receiver only stands in for it.
  auto [idle_tx, idle_rx] = async::latest_channel<usi_protocol::SearchInfo>();
  ReportReceiver& reports = view ? view->info : idle_rx;
  for (;;) {
    auto event = co_await async::select(async::when_ticked(ticks), async::when_received(turn.commands),
                                        async::only_if(watching, async::when_published(reports)));
    if (event.index() == 0) {
      const auto up = turn.shared.read([](const GameSharedState& game) -> std::optional<Color> {
        // The clock is read for whoever is to move now, not for `side`: a move already applied,
        // whose announcement is still on its way, has passed the turn to the opponent.
        const auto to_move = game.current_turn();
        if (to_move && game.clock.is_time_up(*to_move)) return to_move;
        return std::nullopt;
      });
      if (up) co_return HumanWaitEnd{HumanWaitEnd::Kind::TimeUp, GameCommand::abort(), *up};
    } else if (event.index() == 1) {
      const std::optional<GameCommand>& command = std::get<1>(event);
      // An empty command means the channel has closed. No move could be announced any more, so it
      // counts as an abort.
      if (!command || command->kind == GameCommand::Kind::Abort) co_return HumanWaitEnd{};
      if (command->kind == GameCommand::Kind::HumanMove) {
        // A move the loop did not wait for is announced late; its turn is over and was checked
        // already, so its announcement must not end this turn.
        if (command->action.value_or(HumanAction::MoveApplied) == HumanAction::MoveApplied &&
            still_to_move(turn.shared, side)) {
          log::warn(kGameTaskLogTarget, "wait_for_human_move: ignoring the announcement of an earlier move");
          continue;
        }
        // Reached by a resignation, a declaration, or a move after which `side` is no longer to
        // move or the game has ended.
        co_return HumanWaitEnd{HumanWaitEnd::Kind::Action, *command, Color::Black};
      }
      if (command->kind == GameCommand::Kind::TakeBack) {
        co_return HumanWaitEnd{HumanWaitEnd::Kind::TakeBack, *command, Color::Black};
      }
      log::warn(kGameTaskLogTarget, "wait_for_human_move: ignoring instant move during human turn");
    } else if (auto report = std::move(std::get<2>(event))) {
      show_ponder_report(turn, *view, std::move(*report), last_shown);
    } else {
      log::warn(kGameTaskLogTarget, "wait_for_human_move: ponder info channel closed; stop watching");
      // The closed channel is dropped from the select, and the wait goes on with the clock and the
      // commands alone.
      watching = false;
    }
  }
}

// Format strings used through fmt::runtime, which skips the compile-time check. Every set must
// therefore keep the same placeholders: one for the hit, three for the miss (side, predicted,
// actual) and one for the failed stop.
struct CheckTexts {
  std::string_view hit;
  std::string_view miss;
  std::string_view stop_failed;
};
constexpr CheckTexts kAfterHumanMove{"run_game_loop: ponderhit! ({} predicted matched)",
                                     "run_game_loop: ponder miss for {}. predicted: {}, actual: {}",
                                     "run_game_loop: failed to stop ponder: {}"};
constexpr CheckTexts kAfterEngineMove{"run_game_loop: engine ponderhit! ({} predicted move matched)",
                                      "run_game_loop: engine ponder miss for {}. predicted: {}, actual: {}",
                                      "run_game_loop: failed to stop opponent ponder on miss: {}"};

std::string optional_move_text(const std::optional<GameMove>& move) {
  return move ? "Some(" + json::debug_text(*move) + ")" : std::string("None");
}

// After a move: a hit sends "ponderhit" to side `pondering`, a miss stops its search. True when the
// game ended here (a ponder that cannot be stopped is an engine failure).
async::Task<bool> check_ponder(GameTurnContext& turn, Color pondering, const CheckTexts& texts) {
  // This points into the table, so it is valid only until the entry is taken out.
  PendingPonder* pending = turn.ponders.find(pondering);
  if (pending == nullptr) co_return false;
  const std::optional<GameMove> played = current_node_move(turn.shared);
  if (played && *played == pending->predicted) {
    log::info(kGameTaskLogTarget, fmt::runtime(texts.hit), side_name(pondering));
    UsiEngine* engine = turn.engines.find(pondering);
    // The entry stays in the table after a hit, and `hit` tells the engine's own turn to take over
    // the running search. If the engine has already stopped searching, `hit` stays false and that
    // turn gets no search to take over.
    if (engine != nullptr && engine->is_searching()) {
      co_await usi::send_ponderhit(*engine);
      pending->hit = true;
    }
    co_return false;
  }
  // Copied before the entry is taken, because `pending` no longer points at anything valid after
  // that and the log still needs the move.
  const GameMove predicted = pending->predicted;
  turn.ponders.take(pondering);
  log::info(kGameTaskLogTarget, fmt::runtime(texts.miss), side_name(pondering), json::debug_text(predicted),
            optional_move_text(played));
  // The engine leaves the table for the stop, which consumes it and hands it back only on success.
  // After a failure this side has no engine left, so the game ends as an engine failure.
  std::optional<UsiEngine> engine = turn.engines.take(pondering);
  if (engine && engine->is_searching()) {
    auto stopped = co_await usi::stop_search(std::move(*engine));
    if (!stopped) {
      log::error(kGameTaskLogTarget, fmt::runtime(texts.stop_failed), error_text(stopped.error()));
      co_await stop_pending_ponder(turn);
      finish_game(turn.shared, turn.notifier, engine_failed());
      co_return true;
    }
    turn.engines.put(pondering, std::move(stopped->engine));
  } else if (engine) {
    // The search had already finished, so the engine goes straight back.
    turn.engines.put(pondering, std::move(*engine));
  }
  deactivate_thinking(turn.shared, turn.notifier, pondering, /*ponder_too=*/true);
  co_return false;
}

// True when the loop goes on.
async::Task<bool> human_turn(GameTurnContext& turn, Color side) {
  log::info(kGameTaskLogTarget, "run_game_loop: human turn ({})", side_name(side));
  HumanWaitEnd end = co_await wait_for_human_move(turn, side, opponent_view(turn, side));
  switch (end.kind) {
    case HumanWaitEnd::Kind::Action: {
      // A command that names no side is taken to come from the side whose turn it is.
      const Color actor = end.command.side.value_or(side);
      const HumanAction action = end.command.action.value_or(HumanAction::MoveApplied);
      if (action == HumanAction::MoveApplied) {
        log::info(kGameTaskLogTarget, "run_game_loop: human move applied");
        // The user's move is compared with what the opponent predicted, so the ponder looked up
        // belongs to the other side.
        const bool ended = co_await check_ponder(turn, flip(side), kAfterHumanMove);
        co_return !ended;
      }
      co_await stop_pending_ponder(turn);
      if (action == HumanAction::Resign) {
        // The side that resigns loses: when Black resigns, the win goes to White.
        finish_game(turn.shared, turn.notifier, GameEnd{GameResult::win(flip(actor)), GameEndReason::Resign});
      } else {
        finish_game(turn.shared, turn.notifier, GameEnd{GameResult::win(actor), GameEndReason::DeclarationWin});
      }
      co_return false;
    }
    case HumanWaitEnd::Kind::TimeUp:
      co_await stop_pending_ponder(turn);
      log::info(kGameTaskLogTarget, "run_game_loop: time up for {} during human turn", side_name(end.side));
      finish_game(turn.shared, turn.notifier, GameEnd{GameResult::win(flip(end.side)), GameEndReason::TimeUp});
      co_return false;
    case HumanWaitEnd::Kind::Aborted:
      // An abort does not wait for engines to stop, unlike the other ends here, which wait for
      // stop_pending_ponder. A search still running is finished in the background.
      abandon_pending_ponder(turn);
      log::info(kGameTaskLogTarget, "run_game_loop: aborted during human turn");
      finish_game_unless_ended(turn.shared, turn.notifier, GameEnd{GameResult::draw(), GameEndReason::Aborted});
      co_return false;
    case HumanWaitEnd::Kind::TakeBack:
      log::info(kGameTaskLogTarget, "run_game_loop: take back during human turn; discarding ponder");
      // The predictions were made for a line of play that has been taken back, so every pending
      // ponder is stopped before the loop goes on.
      co_await stop_pending_ponder(turn);
      turn.shared.write([](GameSharedState& game) {
        // Only displays marked as pondering are switched off; one left from an ordinary search
        // keeps its state.
        for (auto* thinking : {&game.black_engine_thinking, &game.white_engine_thinking}) {
          if (*thinking && (*thinking)->is_ponder) {
            (*thinking)->is_active = false;
            (*thinking)->is_ponder = false;
          }
        }
      });
      turn.notify();
      // The loop reads the side to move afresh, so the take-back may hand the next turn to either
      // side.
      co_return true;
  }
  co_return false;
}

// After an engine's move: it ponders on its expected reply, or goes back into the table. True when
// the loop goes on.
async::Task<bool> next_ponder(GameTurnContext& turn, UsiEngine engine, Color side,
                              const std::optional<GameMove>& ponder_move) {
  // A side holds at most one pending ponder. When pondering is off or one is already pending, the
  // engine only returns to the table.
  if (!turn.config.ponder || turn.ponders.contains(side)) {
    turn.engines.put(side, std::move(engine));
    co_return true;
  }
  if (!ponder_move) {
    log::info(kGameTaskLogTarget, "run_game_loop: no ponder move, skipping ponder");
    turn.engines.put(side, std::move(engine));
    co_return true;
  }
  log::info(kGameTaskLogTarget, "run_game_loop: starting ponder for {} predicted={}", side_name(side),
            json::debug_text(*ponder_move));
  // On success start_ponder puts the engine into the table itself. On failure the engine is gone,
  // which is why the game cannot go on.
  auto started = co_await start_ponder(turn, std::move(engine), side, *ponder_move);
  if (!started) {
    log::error(kGameTaskLogTarget, "run_game_loop: failed to start ponder: {}", started.error());
    co_await stop_pending_ponder(turn);
    finish_game(turn.shared, turn.notifier, engine_failed());
    co_return false;
  }
  co_return true;
}

// True when the loop goes on.
async::Task<bool> engine_turn(GameTurnContext& turn, Color side) {
  log::info(kGameTaskLogTarget, "run_game_loop: engine turn ({})", side_name(side));
  // A user who moves while the loop is still starting this side's ponder search is never waited
  // for: the loop finds the engine to move at once. The move is checked against the prediction here,
  // as it would have been in the user's turn, so that a played prediction still counts as a hit.
  if (const PendingPonder* pending = turn.ponders.find(side); pending != nullptr && !pending->hit) {
    log::info(kGameTaskLogTarget, "run_game_loop: the user moved before the loop waited; checking {}'s ponder", side_name(side));
    // This has to come before the engine is taken out below, because check_ponder looks the engine
    // up in the table. On a miss it stops the search and puts the engine back, ready to be taken
    // for a fresh one.
    if (co_await check_ponder(turn, side, kAfterHumanMove)) co_return false;
  }
  std::optional<UsiEngine> engine = turn.engines.take(side);
  if (!engine) {
    log::error(kGameTaskLogTarget, "run_game_loop: no engine for {}", side_name(side));
    finish_game(turn.shared, turn.notifier, GameEnd{GameResult::draw(), GameEndReason::Aborted});
    co_return false;
  }
  std::optional<SearchHandover> handover;
  // Removes this side's pending entry whatever its state, so the same ponder cannot be used twice.
  PonderHandover pondered = take_ponder_handover(turn.ponders, side);
  if (auto* hit = std::get_if<PonderHandover::Hit>(&pondered.value)) {
    // The search keeps running through the ponderhit. The turn receives its report and completion
    // channels and does not need to start a new search.
    handover.emplace(std::move(hit->search));
  } else if (const auto* stale = std::get_if<PonderHandover::NeverHit>(&pondered.value)) {
    // After the check above, an entry without a hit remains when the prediction matched but the
    // engine was no longer searching. The turn then runs without a handover.
    log::warn(kGameTaskLogTarget, "take_ponder_handover: ponder for {} was never hit (predicted={}); stopping it",
              side_name(side), json::debug_text(stale->predicted));
    if (engine->is_searching()) {
      auto stopped = co_await usi::stop_search(std::move(*engine));
      if (!stopped) {
        log::error(kGameTaskLogTarget, "run_game_loop: failed to stop stale ponder: {}", error_text(stopped.error()));
        co_await stop_pending_ponder(turn);
        finish_game(turn.shared, turn.notifier, engine_failed());
        co_return false;
      }
      // The stop consumed the engine, so the one it returns is put in its place.
      engine.emplace(std::move(stopped->engine));
    }
  }
  std::optional<OpponentPonderView> opponent = opponent_view(turn, side);
  EngineTurnOutcome outcome =
      co_await run_engine_turn(turn, std::move(*engine), side, std::move(handover), std::move(opponent));

  if (auto* completed = std::get_if<EngineTurnOutcome::Completed>(&outcome.value)) {
    if (completed->game_end) {
      // The game is over, so the opponent's prediction is not compared with the move; its search
      // is simply stopped.
      turn.engines.put(side, std::move(completed->engine));
      co_await stop_pending_ponder(turn);
      finish_game(turn.shared, turn.notifier, *completed->game_end);
      co_return false;
    }
    // During this wait the engine that has just moved is held by `outcome` and not by the table.
    // Each path below must therefore put it back or hand it on to next_ponder.
    const bool ended = co_await check_ponder(turn, flip(side), kAfterEngineMove);
    if (ended) {
      turn.engines.put(side, std::move(completed->engine));
      co_return false;
    }
    const bool goes_on = co_await next_ponder(turn, std::move(completed->engine), side, completed->ponder_move);
    co_return goes_on;
  }
  if (auto* time_up = std::get_if<EngineTurnOutcome::TimeUp>(&outcome.value)) {
    // The loser comes from the outcome, while the engine goes back under `side`, the one that was
    // playing.
    const Color loser = time_up->color;
    turn.engines.put(side, std::move(time_up->engine));
    co_await stop_pending_ponder(turn);
    log::info(kGameTaskLogTarget, "run_game_loop: time up for {} during engine turn", side_name(loser));
    finish_game(turn.shared, turn.notifier, GameEnd{GameResult::win(flip(loser)), GameEndReason::TimeUp});
    co_return false;
  }
  if (std::holds_alternative<EngineTurnOutcome::Aborted>(outcome.value)) {
    log::info(kGameTaskLogTarget, "run_game_loop: aborted during engine turn");
    abandon_pending_ponder(turn);
    // The game was interrupted: it ends as an aborted draw unless it had already ended.
    finish_game_unless_ended(turn.shared, turn.notifier, GameEnd{GameResult::draw(), GameEndReason::Aborted});
    co_return false;
  }
  // Completed, TimeUp and Aborted have returned by now, which leaves Failed. A new kind of outcome
  // needs its own branch above, since std::get throws on a mismatch.
  const auto& failed = std::get<EngineTurnOutcome::Failed>(outcome.value);
  log::error(kGameTaskLogTarget, "run_game_loop: engine error: {}", failed.error);
  co_await stop_pending_ponder(turn);
  finish_game(turn.shared, turn.notifier, engine_failed());
  co_return false;
}

}  // namespace

async::Task<void> run_game_loop(GameTurnContext& turn) {
  // The opening ponder runs before the first turn, and true means that it has already recorded the
  // game's end.
  if (turn.config.ponder) {
    const bool ended = co_await run_initial_ponder(turn);
    if (ended) co_return;
  }
  for (;;) {
    // Catches an end that no turn recorded through its own return. A user's move that ends the
    // game, for example, is accepted as applied, human_turn returns true, and the loop stops here
    // after halting the ponder searches that are left.
    if (game_has_ended(turn.shared)) {
      log::info(kGameTaskLogTarget, "run_game_loop: game ended");
      co_await stop_pending_ponder(turn);
      co_return;
    }
    const std::optional<Color> side = turn.shared.read([](const GameSharedState& game) { return game.current_turn(); });
    if (!side) {
      log::error(kGameTaskLogTarget, "run_game_loop: unexpected state");
      co_return;
    }
    bool goes_on = false;
    if (turn.player(*side) == PlayerType::Human) {
      goes_on = co_await human_turn(turn, *side);
    } else {
      goes_on = co_await engine_turn(turn, *side);
    }
    // By now the turn has recorded an end or found one recorded, so nothing is left to finish
    // here.
    if (!goes_on) co_return;
  }
}

}  // namespace tavum::app::state::session::sessions::game
