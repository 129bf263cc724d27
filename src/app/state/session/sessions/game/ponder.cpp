/*
 * Starts, hands over and ends the searches that engines run on the opponent's time. A ponder
 * consists of two entries under the same side: the searching engine in the engine table, and its
 * channels with the predicted move in the ponder table. Both are put in when a ponder starts, and
 * the functions that stop or abandon ponders take both out. At the start of a game, a short search
 * for the side not to move first supplies the move to ponder on. Ends that can wait get the
 * engines back, while an abort leaves running searches to a background task.
 */
#include "src/app/state/session/sessions/game/ponder.hpp"

#include "src/app/state/session/sessions/engine_reports.hpp"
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

// A side without a search clock ponders without a limit.
usi::TimeLimit<usi::SearchClock> limit_of(const std::optional<usi::SearchClock>& clock) {
  return clock ? usi::TimeLimit<usi::SearchClock>::finite(*clock) : usi::TimeLimit<usi::SearchClock>::infinite();
}

// Compared before and after the opening prediction to tell whether the game has moved on
// meanwhile.
struct NodeAndTurn {
  NodeId node;
  Color turn;
  friend bool operator==(const NodeAndTurn&, const NodeAndTurn&) = default;
};

NodeAndTurn node_and_turn(const SharedGame& shared) {
  // Both values come from one read, so they describe the same moment of the game.
  return shared.read([](const GameSharedState& game) {
    return NodeAndTurn{game.workspace.current_node_id(), game.workspace.position().turn()};
  });
}

// Stops a search that is being abandoned and keeps the engine when that works, so that it ends
// politely with the game.
async::Task<void> stop_and_keep(GameTurnContext& turn, UsiEngine engine, Color side) {
  // The engine is given up to the stop. If that fails, the side is left without an engine in the
  // table.
  auto stopped = co_await usi::stop_search(std::move(engine));
  if (stopped) turn.engines.put(side, std::move(stopped->engine));
}

}  // namespace

async::Task<std::expected<void, std::string>> start_ponder(GameTurnContext& turn, UsiEngine engine, Color side,
                                                           GameMove predicted) {
  // The node is read with the position the engine is given: a user who moves while the search starts
  // moves the record on, and the ponder's lines and its result belong to the node it was started from.
  NodeId node;
  auto from = turn.shared.read([&](const GameSharedState& game) {
    node = game.workspace.current_node_id();
    return current_engine_position(game);
  });
  // The engine was passed by value, so with each error returned from here on it is lost to the
  // caller as well. Callers treat that as an engine failure.
  if (!from) {
    log::error(kGameTaskLogTarget, "start_ponder: the record cannot give the position of the current node");
    co_return std::unexpected(std::string("PositionUnavailable"));
  }
  usi_protocol::EnginePosition position = ponder_position(*from, predicted);
  // The limits are those of the pondering side, since after a hit the search continues as that
  // side's own move.
  const auto clock = turn.shared.read([&](const GameSharedState& game) { return game.clock.search_clock(side); });
  const usi::SearchMode mode = usi::SearchMode::ponder(limit_of(clock));
  log::info(kGameTaskLogTarget, "start_ponder: position={} time={}", position.sfen, usi::debug_text(mode));

  auto positioned = co_await usi::set_position(std::move(engine), std::move(position));
  if (!positioned) co_return std::unexpected(error_text(positioned.error()));
  UsiEngine ready = std::move(*positioned);

  auto [done_tx, done_rx] = async::signal();
  auto [reports_tx, reports_rx] = async::latest_channel<usi_protocol::SearchInfo>();
  // The sender moves into the search below, so the empty report has to be published first. It
  // gives the receiver a value before the engine has sent any line.
  reports_tx.publish(empty_report());
  usi::search(ready, mode, std::move(done_tx), std::move(reports_tx), turn.timings.report_interval);
  // The engine enters the table while it is still searching. Whoever takes it out has to check
  // is_searching before using it for anything else.
  turn.engines.put(side, std::move(ready));

  // Stored under the same side as the engine, with `hit` false until check_ponder finds that the
  // predicted move was played.
  turn.ponders.put(side, PendingPonder{node, std::move(reports_rx), std::move(done_rx), side, false, predicted});
  show_fresh_thinking(turn.shared, turn.notifier, side, /*is_ponder=*/true);
  co_return std::expected<void, std::string>();
}

// Takes the entry out in every case but leaves the engine alone. After a hit the channels move to
// the caller; without one they are dropped and only the predicted move is returned, and stopping
// the search is up to the caller.
PonderHandover take_ponder_handover(PonderTable& ponders, Color side) {
  std::optional<PendingPonder> pending = ponders.take(side);
  if (!pending) return PonderHandover{PonderHandover::None{}};
  if (pending->hit) {
    return PonderHandover{PonderHandover::Hit{SearchHandover{std::move(pending->info), std::move(pending->done)}}};
  }
  return PonderHandover{PonderHandover::NeverHit{pending->predicted}};
}

async::Task<void> stop_pending_ponder(GameTurnContext& turn) {
  for (const Color side : turn.ponders.sides()) {
    std::optional<PendingPonder> pending = turn.ponders.take(side);
    std::optional<UsiEngine> engine = turn.engines.take(side);
    // The engine may be out of the table, held by the turn that is being played. Its ponder entry
    // is then dropped with nothing to stop.
    if (!engine) continue;
    if (!engine->is_searching()) {
      turn.engines.put(side, std::move(*engine));
      continue;
    }
    auto stopped = co_await usi::stop_search(std::move(*engine));
    if (stopped) {
      turn.engines.put(side, std::move(stopped->engine));
    } else {
      // An engine that cannot be stopped is not put back, and the remaining sides are still
      // handled.
      log::error(kGameTaskLogTarget, "stop_pending_ponder: failed to stop ponder for {}: {}", side_name(side),
                 error_text(stopped.error()));
    }
  }
}

namespace {

// Owns the engine until its search has stopped (or the grace for "stop" has run out and the engine
// was killed); an engine given back idle is then sent "quit" as it goes.
async::Task<void> retire_engine(UsiEngine engine) {
  log::info(kGameTaskLogTarget, "retire_engine: stopping {} in the background", engine.id.log_form());
  // The coroutine takes the engine by value, so it stays alive until the stop has ended, whatever
  // happens to the game that used it.
  auto stopped = co_await usi::stop_search(std::move(engine));
  if (!stopped) log::warn(kGameTaskLogTarget, "retire_engine: the search ended with {}", error_text(stopped.error()));
}

}  // namespace

void retire_in_background(async::Runtime& runtime, UsiEngine engine) {
  if (!engine.is_searching()) return;  // dropped here: an idle engine is sent "quit" in the background
  runtime.spawn(retire_engine(std::move(engine)));
}

// Works through the same entries as stop_pending_ponder but never waits. Idle engines return to
// the table, while searching ones leave it for good and are stopped in the background.
void abandon_pending_ponder(GameTurnContext& turn) {
  for (const Color side : turn.ponders.sides()) {
    std::optional<PendingPonder> pending = turn.ponders.take(side);
    std::optional<UsiEngine> engine = turn.engines.take(side);
    if (!engine) continue;
    if (!engine->is_searching()) {
      turn.engines.put(side, std::move(*engine));
      continue;
    }
    retire_in_background(turn.runtime, std::move(*engine));
  }
}

// Returns true when the game ended here. The side not to move searches the current position
// briefly, the best move found is taken as the opponent's opening, and a ponder starts on it.
async::Task<bool> run_initial_ponder(GameTurnContext& turn) {
  const Color noted = turn.shared.read(
      [](const GameSharedState& game) { return game.current_turn().value_or(Color::Black); });
  // With Black to move, White is the one to ponder. Black also stands in when no side is to move.
  const Color ponderer = flip(noted);
  if (turn.player(ponderer) == PlayerType::Engine && turn.engines.contains(ponderer)) {
    // Dereferencing the result relies on the contains test just above.
    UsiEngine engine = std::move(*turn.engines.take(ponderer));
    log::info(kGameTaskLogTarget, "try_start_initial_ponder: predicting opening move for {} engine", side_name(ponderer));
    // Noted before the search starts, so that a move made at any time during it is noticed.
    const NodeAndTurn before = node_and_turn(turn.shared);
    const auto search_time = turn.timings.prediction_search;
    // The search gets a finite limit in which `search_time` is the only nonzero duration.
    const usi::SearchMode mode = usi::SearchMode::normal(
        usi::TimeLimit<usi::SearchClock>::finite(usi::Byoyomi{usi::Duration::zero(), usi::Duration::zero(), search_time}));
    auto [done_tx, done_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<usi_protocol::SearchInfo>();
    reports_tx.publish(empty_report());
    usi::search(engine, mode, std::move(done_tx), std::move(reports_tx), turn.timings.report_interval);

    // Set once, outside the loop, so that commands which are ignored do not extend the wait.
    const async::Deadline give_up = turn.runtime.clock().after(turn.timings.prediction_wait);
    for (bool waiting = true; waiting;) {
      // The commands are looked at first on every wake-up.
      std::optional<GameCommand> command;
      bool command_arrived = false;
      if (auto queued = turn.commands.try_receive()) {
        command = *queued;
        command_arrived = true;
      } else if (queued.error() == async::TryRecvError::Closed) {
        // A closed channel counts as an arrival without a command, which is handled as an abort
        // below.
        command_arrived = true;
      } else {
        auto event = co_await async::select(async::when_received(turn.commands), async::when_received(done_rx),
                                            async::when_reached(give_up));
        if (event.index() == 0) {
          command = std::get<0>(event);
          command_arrived = true;
        } else {
          // The search is done or the deadline has passed. No command has arrived, so the
          // `continue` below leads to the loop's test and out.
          waiting = false;
        }
      }
      if (!command_arrived) continue;
      std::optional<GameEnd> end;
      if (!command || command->kind == GameCommand::Kind::Abort) {
        log::info(kGameTaskLogTarget, "run_game_loop: aborted while starting the initial ponder");
        end = GameEnd{GameResult::draw(), GameEndReason::Aborted};
      } else if (command->kind == GameCommand::Kind::HumanMove && command->action == HumanAction::Resign) {
        log::info(kGameTaskLogTarget, "run_game_loop: resigned while starting the initial ponder");
        end = GameEnd{GameResult::win(flip(command->side.value_or(noted))), GameEndReason::Resign};
      } else if (command->kind == GameCommand::Kind::HumanMove && command->action == HumanAction::DeclareWin) {
        log::info(kGameTaskLogTarget, "run_game_loop: declared win while starting the initial ponder");
        end = GameEnd{GameResult::win(command->side.value_or(noted)), GameEndReason::DeclarationWin};
      } else {
        // An announced move lands here as well. It needs no handling, because the comparison with
        // `before` discovers it after the search.
        log::debug(kGameTaskLogTarget, "run_game_loop: ignoring {} while starting the initial ponder", command_text(*command));
        continue;
      }
      // An abort must not wait for the engine, so the search is retired in the background. A
      // resignation or a declaration waits, and the engine returns to the table if it stops.
      if (end->reason == GameEndReason::Aborted) {
        retire_in_background(turn.runtime, std::move(engine));
        abandon_pending_ponder(turn);
      } else {
        co_await stop_and_keep(turn, std::move(engine), ponderer);
        co_await stop_pending_ponder(turn);
      }
      finish_game(turn.shared, turn.notifier, *end);
      co_return true;
    }
    // Whether the engine answered or not, the search is stopped and its best move is the prediction.
    auto stopped = co_await usi::stop_search(std::move(engine));
    if (!stopped) {
      log::error(kGameTaskLogTarget, "try_start_initial_ponder: predict failed: {}", error_text(stopped.error()));
      finish_game(turn.shared, turn.notifier, GameEnd{GameResult::draw(), GameEndReason::EngineFailed});
      co_return true;
    }
    // Null when the engine gave no answer, or one that is not a move, such as a USI resignation.
    const auto* best = stopped->result.bestmove ? stopped->result.bestmove->get_if<usi::BestMove>() : nullptr;
    if (best == nullptr) {
      log::info(kGameTaskLogTarget, "try_start_initial_ponder: no bestmove returned");
      turn.engines.put(ponderer, std::move(stopped->engine));
    } else if (node_and_turn(turn.shared) != before) {
      log::info(kGameTaskLogTarget, "try_start_initial_ponder: position advanced while predicting, skipping ponder");
      turn.engines.put(ponderer, std::move(stopped->engine));
    } else {
      const GameMove predicted = best->best;
      log::info(kGameTaskLogTarget, "try_start_initial_ponder: starting ponder for {} predicted={}", side_name(ponderer),
                json::debug_text(predicted));
      auto started = co_await start_ponder(turn, std::move(stopped->engine), ponderer, predicted);
      if (!started) {
        log::error(kGameTaskLogTarget, "try_start_initial_ponder: start_ponder failed: {}", started.error());
        finish_game(turn.shared, turn.notifier, GameEnd{GameResult::draw(), GameEndReason::EngineFailed});
        co_return true;
      }
    }
  }
  // The side to move's time counts from now: the prediction is not charged to it.
  turn.shared.write([](GameSharedState& game) {
    // Runs even when no prediction was made. It takes the side to move now, not `noted`: if the
    // user moved during the search, the turn that starts is the engine's.
    if (const auto side = game.current_turn()) game.clock.start_turn(*side);
  });
  co_return false;
}

}  // namespace tavum::app::state::session::sessions::game
