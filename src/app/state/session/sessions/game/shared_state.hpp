// `GameSharedState`: everything of a game that changes while it runs (the record, the clock, what
// the engines think, the repetition history, the phase and the end), shared by the game session and
// the game task behind one blocking reader/writer lock (`SharedGame`), taken only for short sections
// and never across a wait.
//
//   shared.write([&](GameSharedState& game) { game.on_human_move(made); });   // then notify
//   std::optional<GameEnd> end = apply_move(shared, notifier, Color::White, move);
//
// Both kinds of move charge the mover's time, store the times on the move's node, ask the judge
// whether the game has ended and pass the turn. A human move records an end it reaches itself; an
// engine move hands it back to the game loop, which records it.
#pragma once

#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>

#include "shogi/moves.hpp"
#include "src/app/state/session/sessions/game/clock.hpp"
#include "src/app/state/session/sessions/game/judge.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::state::session::sessions::game {

inline constexpr std::string_view kGameLogTarget = "tavum_lib::app::state::session::sessions::game";
inline constexpr std::string_view kGameTaskLogTarget = "tavum_lib::app::state::session::sessions::game::task";

struct GameSharedState {
  GameSharedState(workspace::legal::LegalWorkspace record, GameClock game_clock, GameJudge game_judge,
                  GameState phase)
      : workspace(std::move(record)), clock(std::move(game_clock)), judge(std::move(game_judge)),
        state(std::move(phase)) {}

  workspace::legal::LegalWorkspace workspace;
  GameClock clock;
  // The clock's reading when the game ended, written into the record with the end.
  std::optional<tavum::shogi::kifu::KifuTime> final_time;
  std::optional<EngineThinkingState> black_engine_thinking;
  std::optional<EngineThinkingState> white_engine_thinking;
  GameJudge judge;
  GameState state;
  std::optional<tavum::shogi::kifu::GameEnd> game_end;

  // The side on turn once the game is `Playing`.
  std::optional<Color> current_turn() const;
  // Main time plus byoyomi of both sides, with the given consumed time.
  tavum::shogi::kifu::KifuTime clock_time(ClockDuration consumed) const;
  // Freezes the clock and keeps its reading as `final_time`, once: the first end fixes it.
  void freeze_clock();
  // After the workspace made `made` for the human side (nothing when the click made no move).
  void on_human_move(const std::optional<tavum::shogi::kifu::KifuAction>& made);
  ImpasseCondition impasse(Color side) const;
};

// "GameSharedState { state: …, black_engine_thinking: …, white_engine_thinking: …, game_end: … }".
std::string debug_text(const GameSharedState& state);

// The game's shared state behind its lock. A holder that throws while holding it releases it; the
// state it leaves is whatever the operations' own guarantees make it.
class SharedGame {
 public:
  explicit SharedGame(GameSharedState state) : state_(std::move(state)) {}

  template <class F>
  decltype(auto) read(F&& look) const {
    std::shared_lock lock(mutex_);
    return std::forward<F>(look)(std::as_const(state_));
  }
  template <class F>
  decltype(auto) write(F&& change) {
    std::unique_lock lock(mutex_);
    return std::forward<F>(change)(state_);
  }
  // Moves the state out, once nobody else can reach it.
  GameSharedState take() && {
    std::unique_lock lock(mutex_);
    return std::move(state_);
  }

 private:
  mutable std::shared_mutex mutex_;
  GameSharedState state_;
};

// Plays the engine's `move` for `side`. A move the record refuses ends the game as the opponent's win
// by an illegal move, with record, turn and clock left as they were. A move that ends the game
// returns that end without passing the turn; otherwise the turn passes and Session is notified.
std::optional<tavum::shogi::kifu::GameEnd> apply_move(SharedGame& shared, SessionNotifier& notifier, Color side,
                                                      const shogi::rules::Move& move);

// A duration for log lines: "250ms", "1.5s".
std::string duration_text(ClockDuration duration);

}  // namespace tavum::app::state::session::sessions::game
