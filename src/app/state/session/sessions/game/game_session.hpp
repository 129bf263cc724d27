// `GameSession`: the active session while a game is played. It keeps what the game started with
// (configuration, first node, players), shares the changing game (`SharedGame`) with the game task,
// and tells the task what the user did through the game's command channel. The task itself comes
// from a launcher, so that the session does not depend on how engines are run.
//
//   auto session = GameSession::create(std::move(workspace), config, notifier, runtime.clock(),
//                                      [&](GameTaskInputs inputs) { return runtime.spawn(run(std::move(inputs))); });
//   session.begin();
//   session.click_square(square);          // a move of the human side, then Session, then MoveApplied
//   GameSessionSnapshot shown = session.snapshot();
//   LegalWorkspace back = co_await GameSession::into_workspace_async(std::move(session));  // end in the record
//
// Every message goes out after the game's lock has been released. Once the game has ended the board
// takes no moves and resigning, declaring, moving at once and taking back are refused, so nothing
// resumes a finished game.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "src/app/state/session/sessions/game/command.hpp"
#include "src/app/state/session/sessions/game/game_error.hpp"
#include "src/app/state/session/sessions/game/shared_state.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/app/state/session/types/notifier.hpp"
#include "src/app/state/workspace/legal/helpers.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/clock.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::game {

// What the game task is started with.
struct GameTaskInputs {
  GameConfig config;
  std::shared_ptr<SharedGame> shared;
  SessionNotifier notifier;
  async::Receiver<GameCommand> commands;
};

// Starts the game task and hands back its handle.
using GameTaskLauncher = std::move_only_function<async::JoinHandle<void>(GameTaskInputs)>;

// Per side: who plays it and, for an engine with a configuration, "エンジン: " and its profile name.
PlayersSnapshot players_of(const GameConfig& config);
// `Starting` with the engine sides pending (Black first) when an engine plays; else `Playing` with
// `side_to_move` on turn.
GameState initial_game_state(const GameConfig& config, Color side_to_move);

class GameSession {
 public:
  static GameSession create(workspace::legal::LegalWorkspace workspace, GameConfig config, SessionNotifier notifier,
                            const async::Clock& clock, GameTaskLauncher launch);

  GameSession(GameSession&&) noexcept = default;
  GameSession& operator=(GameSession&&) noexcept = default;
  ~GameSession();

  // A game between two users starts its clock and history here; one with engines starts them when
  // the game task has its engines ready.
  void begin();

  // `side` gives up; refused for a side the user does not play. Accepted also while an engine
  // searches: the task ends the game with the opponent's win.
  std::expected<void, GameError> resign(Color side);
  std::expected<void, GameError> declare_win(Color side);
  std::expected<void, GameError> instant_move();
  // Ends a game still in progress as an aborted draw; a finished game keeps its end. Returns the end.
  tavum::shogi::kifu::GameEnd abort();
  // Takes back up to `move_count` moves on the human's turn, never above the game's first node;
  // nodes the record held before the game are walked over and kept.
  std::expected<void, GameError> take_back(std::uint64_t move_count);

  // Whether the click did something; a move goes on to the game task.
  std::expected<bool, GameError> click_square(const workspace::ExtendedSquare& square);
  std::expected<bool, GameError> click_promotion_dialog(bool promote);
  void click_outside();
  void set_flipped(bool flipped);

  GameSessionSnapshot snapshot() const;
  std::uint64_t kifu_revision() const;
  void clear_kifu_changed();
  // Board, side to move, hands and move number.
  std::string current_sfen() const;

  const GameConfig& config() const { return config_; }
  const tavum::shogi::kifu::NodeId& start_node_id() const { return start_node_id_; }
  // For the game task's launcher and tests: the state the task shares.
  const std::shared_ptr<SharedGame>& shared() const { return shared_; }

  // Stops the game task, writes the game's end with the clock's final reading after the current node
  // and hands the workspace back.
  static async::Task<workspace::legal::LegalWorkspace> into_workspace_async(GameSession session);

 private:
  GameSession(GameConfig config, tavum::shogi::kifu::NodeId start_node_id, std::shared_ptr<SharedGame> shared,
              std::unordered_set<tavum::shogi::kifu::NodeId> existing_node_ids, SessionNotifier notifier,
              async::UnboundedSender<GameCommand> commands);

  // The board's policy for a click now: the side on turn, when a user plays it and nothing stops it.
  workspace::legal::helpers::UserPieceOperationPolicy move_policy(const GameSharedState& game) const;
  // What a click made goes through the move accounting, then out as Session and MoveApplied.
  template <class Click>
  std::expected<bool, GameError> after_click(Click&& click);
  // Refuses an operation once the game has ended or before it is `Playing`; the side on turn else.
  std::expected<Color, GameError> side_in_progress(const GameSharedState& game) const;
  PlayerType player_of(Color side) const;
  std::uint32_t moves_played(const workspace::legal::LegalWorkspace& workspace) const;
  void send(GameCommand command);
  void notify();

  GameConfig config_;
  tavum::shogi::kifu::NodeId start_node_id_;
  PlayersSnapshot players_;
  std::shared_ptr<SharedGame> shared_;
  std::unordered_set<tavum::shogi::kifu::NodeId> existing_node_ids_;
  SessionNotifier notifier_;
  async::UnboundedSender<GameCommand> commands_;
  std::optional<async::JoinHandle<void>> task_;
};

}  // namespace tavum::app::state::session::sessions::game
