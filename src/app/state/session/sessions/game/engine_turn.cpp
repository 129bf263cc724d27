/*
 * Runs one engine turn as a coroutine: it gets a search going or takes over a running one, waits
 * on five event sources until one of them ends the turn, then turns the way it ended into an
 * outcome. The engine is moved along this path, and an outcome that lets the game use it again
 * carries it back. Except on an abort, the search is stopped before anything is decided, since the
 * stop is what hands back both the engine and its best move. Shared game state is reached through
 * short reads and writes, none of which spans a wait.
 */
#include "src/app/state/session/sessions/game/engine_turn.hpp"

#include "src/app/state/session/sessions/engine_reports.hpp"
#include "src/app/state/session/sessions/game/ponder.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/search.hpp"
#include "tavum_async/select.hpp"
#include "tavum_async/timer.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::game {

namespace {

namespace usi = tavum::shogi::usi;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using tavum::shogi::rules::flip;

// One log target for the whole turn, shared with the game task, so its lines appear together in
// order.
constexpr std::string_view kTask = kGameTaskLogTarget;

// Why the wait ended. TimeUp comes from a clock tick and TimeUpAtFinish from the check made when
// the search reports its end; both give the same outcome and differ only in the log text of a
// failed stop.
enum class Ending { TimeUp, TimeUpAtFinish, Abort, InstantMove, Finished, Resigned };

// The engine's own report: dropped when equal to the last one shown; else written and announced.
void show_own_report(GameTurnContext& turn, Color color, const std::optional<EngineProfileName>& profile,
                     usi_protocol::SearchInfo report, std::optional<usi_protocol::SearchInfo>& last_shown) {
  // The comparison is made after the scores are turned to Black's view, the form in which
  // last_shown is kept; comparing the raw report would miss repeats on White's turns.
  usi_protocol::SearchInfo shown = in_black_view(std::move(report), color);
  if (last_shown && *last_shown == shown) return;
  turn.shared.write([&](GameSharedState& game) { apply_own_report(game, color, profile, shown); });
  turn.notify();
  // Moved only after the write above has used it; from here on it is the value the next report is
  // measured against.
  last_shown = std::move(shown);
}

// Reads the clock afresh on each call, so a caller gets the state at that moment and not at the
// last tick.
bool time_is_up(const SharedGame& shared, Color color) {
  return shared.read([&](const GameSharedState& game) { return game.clock.is_time_up(color); });
}

// Turns the engine's answer into a played move or a game end. There are four ways out: a move, a
// resignation, a declared win, or no answer at all; each gives Completed with the engine inside,
// so the caller keeps it even when the game is over.
EngineTurnOutcome process_result(GameTurnContext& turn, Color color, usi::StoppedSearch stopped) {
  // Done before the answer is looked at, so that every return below leaves the side's thinking
  // state switched off.
  deactivate_thinking(turn.shared, turn.notifier, color, false);
  log::info(kTask, "run_engine_turn: processing result");
  const auto& bestmove = stopped.result.bestmove;
  if (bestmove) {
    if (const auto* best = bestmove->get_if<usi::BestMove>()) {
      // A move can itself end the game, in which case end is set; otherwise it stays empty and
      // play goes on.
      std::optional<GameEnd> end = apply_move(turn.shared, turn.notifier, color, best->best);
      // best points into stopped.result, and only stopped.engine is moved out here, so the ponder
      // move can still be read.
      return EngineTurnOutcome{EngineTurnOutcome::Completed{std::move(stopped.engine), best->ponder, end}};
    }
    if (bestmove->get_if<usi::BestMoveKind::Resign>() != nullptr) {
      log::info(kTask, "run_engine_turn: engine resigned");
      return EngineTurnOutcome{EngineTurnOutcome::Completed{
          std::move(stopped.engine), std::nullopt, GameEnd{GameResult::win(flip(color)), GameEndReason::Resign}}};
    }
    // What remains after a move and a resignation is a declaration. The engine's word is not
    // enough: the judge's impasse state for the side decides, read before anything is recorded.
    const bool qualifies =
        turn.shared.read([&](const GameSharedState& game) { return game.impasse(color).can_declare; });
    GameEnd end{GameResult::win(color), GameEndReason::DeclarationWin};
    if (qualifies) {
      log::info(kTask, "run_engine_turn: engine declared win");
    } else {
      log::warn(kTask, "run_engine_turn: engine declared win for {} but the position does not qualify",
                side_name(color));
      // A declaration that does not qualify loses the game for the side that made it. If Black
      // declares without meeting the conditions, the end becomes a win for White by IllegalMove.
      end = GameEnd{GameResult::win(flip(color)), GameEndReason::IllegalMove};
    }
    return EngineTurnOutcome{EngineTurnOutcome::Completed{std::move(stopped.engine), std::nullopt, end}};
  }
  // An engine that ends its search without a move would be asked again and again: it has failed.
  log::warn(kTask, "run_engine_turn: no normal result");
  // The game ends as a draw, so neither side is credited with a win for the failure.
  return EngineTurnOutcome{EngineTurnOutcome::Completed{std::move(stopped.engine), std::nullopt,
                                                        GameEnd{GameResult::draw(), GameEndReason::EngineFailed}}};
}

}  // namespace

// The caller gives up the engine on entry and gets it back only inside Completed or TimeUp. turn
// is held by reference across the waits, so it must outlive the task.
async::Task<EngineTurnOutcome> run_engine_turn(GameTurnContext& turn, UsiEngine engine, Color color,
                                               std::optional<SearchHandover> handover,
                                               std::optional<OpponentPonderView> opponent) {
  log::info(kTask, "run_engine_turn: started for {} (handover={})", side_name(color),
            handover ? "true" : "false");
  const std::optional<EngineProfileName> profile = turn.profile_name(color);
  std::optional<SearchHandover> search;
  // With a handover the engine is already searching this position, so neither the position nor a
  // new search is sent; only the two receivers are taken over and the wait starts at once.
  if (handover) {
    log::info(kTask, "run_engine_turn: continuing existing search (ponderhit)");
    search = std::move(*handover);
  } else {
    auto position = turn.shared.read([](const GameSharedState& game) { return current_engine_position(game); });
    // Checked while the engine is still untouched. The turn fails here without any command having
    // been sent to it.
    if (!position) {
      log::error(kTask, "run_engine_turn: the record cannot give the position of the current node");
      co_return EngineTurnOutcome{EngineTurnOutcome::Failed{"PositionUnavailable"}};
    }
    // The engine goes into the call and comes back only in a successful result; after an error
    // there is none left to return, which is why Failed holds just the text.
    auto positioned = co_await usi::set_position(std::move(engine), std::move(*position));
    if (!positioned) {
      const std::string error = error_text(positioned.error());
      log::error(kTask, "run_engine_turn: failed to set position: {}", error);
      co_return EngineTurnOutcome{EngineTurnOutcome::Failed{error}};
    }
    engine = std::move(*positioned);
    // Taken after the position has been set, so the time spent on that wait is already reflected
    // in what the engine is told. A side without a search clock gets an unlimited search.
    const auto clock = turn.shared.read([&](const GameSharedState& game) { return game.clock.search_clock(color); });
    const auto limit =
        clock ? usi::TimeLimit<usi::SearchClock>::finite(*clock) : usi::TimeLimit<usi::SearchClock>::infinite();
    auto [done_tx, done_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<usi_protocol::SearchInfo>();
    // Must come before the search call, which takes the sender away.
    reports_tx.publish(empty_report());
    usi::search(engine, usi::SearchMode::normal(limit), std::move(done_tx), std::move(reports_tx),
                turn.timings.report_interval);
    search.emplace(SearchHandover{std::move(reports_rx), std::move(done_rx)});
  }
  // Runs on both paths: after a ponder hit it marks the search as the side's own, and from then on
  // the session refuses the user's board moves.
  show_fresh_thinking(turn.shared, turn.notifier, color, /*is_ponder=*/false);

  async::Interval ticks(turn.runtime.clock(), turn.timings.tick);
  // Each engine's stream has its own last report, so equal reports from the two do not hide one
  // another.
  std::optional<usi_protocol::SearchInfo> last_own;
  std::optional<usi_protocol::SearchInfo> last_opponent;
  bool own_open = true;
  bool opponent_open = opponent.has_value();
  // Without an opponent view its branch is left out; the own receiver only stands in for it.
  ReportReceiver& opponent_info = opponent ? opponent->info : search->info;
  Ending ending = Ending::Finished;
  // The default for a resignation that names no side: the engine's opponent. A named side replaces
  // it in the command branch below.
  Color resigning = flip(color);
  for (bool waiting = true; waiting;) {
    // The switch goes by the position of each branch here: 0 tick, 1 command, 2 search end, 3 own
    // report, 4 opponent report. Changing this order means changing the case numbers and the
    // std::get indexes with it.
    auto event = co_await async::select(
        async::when_ticked(ticks), async::when_received(turn.commands), async::when_received(search->done),
        async::only_if(own_open, async::when_published(search->info)),
        async::only_if(opponent_open, async::when_published(opponent_info)));
    switch (event.index()) {
      case 0:
        // A tick only matters when the clock has run out. With no tick the loop would notice the
        // time only when the engine finished.
        if (time_is_up(turn.shared, color)) {
          log::info(kTask, "run_engine_turn: time up for {}", side_name(color));
          ending = Ending::TimeUp;
          waiting = false;
        }
        break;
      case 1: {
        const std::optional<GameCommand>& command = std::get<1>(event);
        // An empty receive means that no sender is left to end the game later, so it is treated
        // like an abort.
        if (!command || command->kind == GameCommand::Kind::Abort) {
          log::info(kTask, "run_engine_turn: aborted");
          ending = Ending::Abort;
          waiting = false;
        } else if (command->kind == GameCommand::Kind::InstantMove) {
          log::info(kTask, "run_engine_turn: instant move requested");
          ending = Ending::InstantMove;
          waiting = false;
        } else if (command->kind == GameCommand::Kind::HumanMove && command->action == HumanAction::Resign) {
          // The user gives up while the engine thinks: the search is of no use any more.
          resigning = command->side.value_or(flip(color));
          log::info(kTask, "run_engine_turn: {} resigned during engine thinking", side_name(resigning));
          ending = Ending::Resigned;
          waiting = false;
        } else if (command->kind == GameCommand::Kind::HumanMove) {
          // Covers an applied move and a declaration alike. The command is consumed and the wait
          // goes on with the search undisturbed.
          log::warn(kTask, "run_engine_turn: ignoring human move during engine thinking");
        } else {
          log::warn(kTask, "run_engine_turn: ignoring take back during engine thinking");
        }
        break;
      }
      case 2:
        log::info(kTask, "run_engine_turn: search finished");
        // Time can run out between two ticks. With ticks 100 ms apart, a clock that expires 40 ms
        // after one and a search that ends at 70 ms would otherwise have its late move played.
        if (time_is_up(turn.shared, color)) {
          log::info(kTask, "run_engine_turn: time up detected at search finish for {}", side_name(color));
          ending = Ending::TimeUpAtFinish;
        } else {
          ending = Ending::Finished;
        }
        waiting = false;
        break;
      case 3:
        if (auto report = std::move(std::get<3>(event))) {
          show_own_report(turn, color, profile, std::move(*report), last_own);
        } else {
          // Closing the branch keeps the loop from waking again and again on a channel that has
          // nothing more to give. The turn itself goes on, since the end of the search has its own
          // signal.
          own_open = false;
        }
        break;
      default:
        if (auto report = std::move(std::get<4>(event))) {
          // opponent may be dereferenced because this branch is enabled only while opponent_open
          // is true, which starts from opponent.has_value().
          show_ponder_report(turn, *opponent, std::move(*report), last_opponent);
        } else {
          log::warn(kTask, "run_engine_turn: opponent ponder info channel closed; stop watching");
          opponent_open = false;
        }
        break;
    }
  }

  if (ending == Ending::Abort) {
    // The game ends at once: the engine stops in the background, so an engine that ignores "stop"
    // holds up neither the abort nor anyone waiting for the session.
    deactivate_thinking(turn.shared, turn.notifier, color, false);
    retire_in_background(turn.runtime, std::move(engine));
    co_return EngineTurnOutcome{EngineTurnOutcome::Aborted{}};
  }
  // Needed after a finished search too: this call returns the result as well as the engine.
  auto stopped = co_await usi::stop_search(std::move(engine));
  if (!stopped) {
    const std::string error = error_text(stopped.error());
    const char* text = ending == Ending::TimeUp           ? "failed to stop engine on timeout"
                       : ending == Ending::TimeUpAtFinish ? "failed to stop engine on timeup-at-finish"
                       : ending == Ending::Abort          ? "failed to stop engine"
                       : ending == Ending::InstantMove    ? "failed to stop engine for instant move"
                       : ending == Ending::Resigned       ? "failed to stop engine after the resignation"
                                                          : "failed to get result";
    // The text chosen above goes only to the log; the outcome carries the client's own error.
    log::error(kTask, "run_engine_turn: {}: {}", text, error);
    deactivate_thinking(turn.shared, turn.notifier, color, false);
    if (ending == Ending::Abort) co_return EngineTurnOutcome{EngineTurnOutcome::Aborted{}};
    co_return EngineTurnOutcome{EngineTurnOutcome::Failed{error}};
  }
  // A time-up or a resignation settles the turn whatever the engine found, so its best move is
  // dropped unplayed.
  switch (ending) {
    case Ending::TimeUp:
    case Ending::TimeUpAtFinish:
      deactivate_thinking(turn.shared, turn.notifier, color, false);
      co_return EngineTurnOutcome{EngineTurnOutcome::TimeUp{std::move(stopped->engine), color}};
    case Ending::Abort:
      deactivate_thinking(turn.shared, turn.notifier, color, false);
      co_return EngineTurnOutcome{EngineTurnOutcome::Aborted{}};
    case Ending::Resigned:
      deactivate_thinking(turn.shared, turn.notifier, color, false);
      // The winner is the other side of whoever resigned: with resigning Black the end is a win
      // for White, even when White's engine was the one thinking.
      co_return EngineTurnOutcome{EngineTurnOutcome::Completed{
          std::move(stopped->engine), std::nullopt, GameEnd{GameResult::win(flip(resigning)), GameEndReason::Resign}}};
    case Ending::InstantMove:
    case Ending::Finished:
      break;
  }
  // An instant move and a finished search meet here; in both the best move the stop returned is
  // played.
  co_return process_result(turn, color, std::move(*stopped));
}

}  // namespace tavum::app::state::session::sessions::game
