/*
 * Advances a running game by one move, keeping clock, record, judge and turn in step. A human's
 * move arrives already made in the workspace and goes through `on_human_move`; `apply_move` makes
 * the move itself and wraps the whole change in one write to the shared state. Both stop the
 * mover's clock first, then look for an end, and only if there is none record the position and
 * start the other side's clock. An end is stored by the former but merely returned by the latter.
 */
#include "src/app/state/session/sessions/game/shared_state.hpp"

#include <fmt/format.h>

#include <chrono>

#include "src/app/state/session/sessions/game/impasse.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::game {

namespace {

using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::KifuTime;

}  // namespace

// Switches unit at one second: 1,500 µs gives "1.5ms" and 1,500,000 µs gives "1.5s".
std::string duration_text(ClockDuration duration) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  if (micros < 1'000'000) return fmt::format("{}ms", static_cast<double>(micros) / 1000.0);
  return fmt::format("{}s", static_cast<double>(micros) / 1'000'000.0);
}

std::optional<Color> GameSharedState::current_turn() const {
  if (const auto* playing = std::get_if<GameState::Playing>(&state.variant())) return playing->current_turn;
  return std::nullopt;
}

// Combines both sides' totals with the time of one move. Callers stop or freeze the clock first,
// so the totals are read from a clock at rest.
KifuTime GameSharedState::clock_time(ClockDuration consumed) const {
  return KifuTime{clock.total(Color::Black), clock.total(Color::White), to_duration_ms(consumed)};
}

void GameSharedState::freeze_clock() {
  // The first freeze counts: later calls leave the stored final time as it is.
  if (final_time) return;
  const ClockDuration consumed = clock.freeze();
  final_time = clock_time(consumed);
}

void GameSharedState::on_human_move(const std::optional<KifuAction>& made) {
  // Nothing was made, so the mover's clock keeps running and the turn stays.
  if (!made) return;
  const ClockDuration consumed = clock.stop_turn(true);
  log::debug(kGameLogTarget, "Move made, consumed time: {}", duration_text(consumed));
  workspace.set_current_node_time(clock_time(consumed));
  // The judge is asked before the new position is recorded with it. If it finds an end, the
  // position is not recorded and the turn does not pass.
  if (auto end = judge.detect_end(workspace.position())) {
    game_end = *end;
    freeze_clock();
    return;
  }
  judge.record(workspace.position());
  if (const auto turn = current_turn()) {
    const Color next = shogi::rules::flip(*turn);
    state = GameState(GameState::Playing{next});
    clock.start_turn(next);
  }
}

ImpasseCondition GameSharedState::impasse(Color side) const {
  return evaluate_impasse(judge.impasse_rule(), workspace.position().rules_position(), side);
}

std::string debug_text(const GameSharedState& state) {
  return fmt::format("GameSharedState {{ state: {}, black_engine_thinking: {}, white_engine_thinking: {}, game_end: {} }}",
                     json::debug_text(state.state), json::debug_text(state.black_engine_thinking),
                     json::debug_text(state.white_engine_thinking), json::debug_text(state.game_end));
}

std::optional<GameEnd> apply_move(SharedGame& shared, SessionNotifier& notifier, Color side,
                                  const shogi::rules::Move& move) {
  log::info(kGameTaskLogTarget, "apply_move: {} plays {}", shogi::rules::name(side), json::debug_text(move));
  const std::optional<GameEnd> end = shared.write([&](GameSharedState& game) -> std::optional<GameEnd> {
    const ClockDuration consumed = game.clock.stop_turn(true);
    log::debug(kGameTaskLogTarget, "apply_move: consumed time: {}", duration_text(consumed));
    if (auto made = game.workspace.make_action(KifuAction(move), game.clock_time(consumed)); !made) {
      log::error(kGameTaskLogTarget, "apply_move: failed to apply move: {}", made.error().debug());
      // A move the workspace refuses loses the game for its side. The clock is already stopped by
      // then, and the turn stays with the mover.
      return GameEnd{GameResult::win(shogi::rules::flip(side)), GameEndReason::IllegalMove};
    }
    if (auto detected = game.judge.detect_end(game.workspace.position())) return detected;
    game.judge.record(game.workspace.position());
    const Color next = shogi::rules::flip(side);
    game.state = GameState(GameState::Playing{next});
    game.clock.start_turn(next);
    return std::nullopt;
  });
  // Sent after the write has returned, and only when the game goes on; with an end, storing and
  // announcing it is left to the caller.
  if (!end) (void)notifier.send(SessionUpdate::Session);
  return end;
}

}  // namespace tavum::app::state::session::sessions::game
