/*
 * Carries out the user's operations on a running game whose state is shared with a separate game
 * task. Each operation checks the rules and makes any change inside one read or write of the
 * shared state, and sends its command only after that has succeeded. Resigning, declaring and the
 * instant move are only checked here and take effect in the task; board clicks and take backs
 * change the state directly and the task is told afterwards. At the end the session sends an
 * abort, waits for the task, takes the state back out and writes the result into the record.
 */
#include "src/app/state/session/sessions/game/game_session.hpp"

#include <chrono>
#include <vector>

#include "src/app/state/session/sessions/game/record_header.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::game {

namespace {

using tavum::shogi::kifu::GameEnd;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::NodeId;
using workspace::legal::LegalWorkspace;
using workspace::legal::helpers::UserPieceOperationPolicy;

// The name is filled in only for an engine that has a configuration; otherwise it keeps its
// default.
PlayerSnapshot player_of_side(PlayerType type, const std::optional<GameEngineConfig>& engine) {
  PlayerSnapshot player;
  player.player_type = type;
  if (type == PlayerType::Engine && engine) player.name = engine_player_name(*engine);
  return player;
}

// An engine searching on its own turn; pondering does not hold the user back.
bool engine_searches(const std::optional<EngineThinkingState>& thinking) {
  return thinking && thinking->is_active && !thinking->is_ponder;
}

}  // namespace

PlayersSnapshot players_of(const GameConfig& config) {
  return {player_of_side(config.players.black, config.black_engine),
          player_of_side(config.players.white, config.white_engine)};
}

// The game waits in Starting until the engines listed as pending are dealt with. With a human as
// Black and an engine as White, pending holds just White; with two humans it is empty and the game
// is Playing from the outset.
GameState initial_game_state(const GameConfig& config, Color side_to_move) {
  GameState::Starting starting;
  if (config.players.black == PlayerType::Engine) starting.pending.push_back(Color::Black);
  if (config.players.white == PlayerType::Engine) starting.pending.push_back(Color::White);
  if (!starting.pending.empty()) return GameState(std::move(starting));
  return GameState(GameState::Playing{side_to_move});
}

// players_ is built from the member config_, as the parameter has already been moved from by then.
// config_ must therefore be initialised before players_.
GameSession::GameSession(GameConfig config, NodeId start_node_id, std::shared_ptr<SharedGame> shared,
                         std::unordered_set<NodeId> existing_node_ids, SessionNotifier notifier,
                         async::UnboundedSender<GameCommand> commands)
    : config_(std::move(config)),
      start_node_id_(std::move(start_node_id)),
      players_(players_of(config_)),
      shared_(std::move(shared)),
      existing_node_ids_(std::move(existing_node_ids)),
      notifier_(std::move(notifier)),
      commands_(std::move(commands)) {}

GameSession::~GameSession() = default;

// Builds the state, the command channel and the session, then starts the task if there is a
// launcher. The session and the task each hold the shared state, and the task gets the only
// receiver.
GameSession GameSession::create(LegalWorkspace workspace, GameConfig config, SessionNotifier notifier,
                                const async::Clock& clock, GameTaskLauncher launch) {
  log::info(kGameLogTarget, "GameSession::new: creating new game session");
  GameClock game_clock(config.time_control, clock);
  // This and the next lines read the workspace and must stay ahead of the move into
  // GameSharedState below.
  GameState state = initial_game_state(config, workspace.position().turn());
  NodeId start_node_id = workspace.current_node_id();
  std::unordered_set<NodeId> existing;
  // Remembers the nodes that were in the record before the game, so that a take back removes only
  // those the game has added.
  for (const auto& [id, node] : workspace.kifu().nodes()) existing.insert(id);
  auto shared = std::make_shared<SharedGame>(
      GameSharedState(std::move(workspace), std::move(game_clock), GameJudge(config.impasse_rule), std::move(state)));
  auto [commands, received] = async::unbounded_channel<GameCommand>();
  // config and notifier are copied here because the launch below moves the originals into the
  // task.
  GameSession session(config, std::move(start_node_id), shared, std::move(existing), notifier, std::move(commands));
  if (launch) session.task_ = launch(GameTaskInputs{std::move(config), std::move(shared), std::move(notifier),
                                                    std::move(received)});
  return session;
}

// Starts the clock and the judge from the current position. When no side has the turn yet, as
// while engines are pending, it does nothing.
void GameSession::begin() {
  const bool playing =
      shared_->read([](const GameSharedState& game) { return game.current_turn().has_value(); });
  if (!playing) return;
  shared_->write([](GameSharedState& game) {
    game.clock.start_turn(game.workspace.position().turn());
    game.judge.restart(game.workspace.position());
  });
}

PlayerType GameSession::player_of(Color side) const {
  return side == Color::Black ? config_.players.black : config_.players.white;
}

// The common gate of the user's operations: a recorded end refuses them even if the state still
// names a side to move. It takes the state as an argument so that callers can use it inside their
// own read or write.
std::expected<Color, GameError> GameSession::side_in_progress(const GameSharedState& game) const {
  const std::optional<Color> turn = game.current_turn();
  if (game.game_end || !turn) return std::unexpected(GameError::not_in_progress());
  return *turn;
}

// The result is dropped on purpose: an operation does not fail because the other end has gone.
void GameSession::send(GameCommand command) { (void)commands_.send(command); }
void GameSession::notify() { (void)notifier_.send(SessionUpdate::Session); }

// The side need not be on turn, only human, so a user can resign while the engine thinks. The end
// is not recorded here; the task does that when it reads the command.
std::expected<void, GameError> GameSession::resign(Color side) {
  auto accepted = shared_->read([&](const GameSharedState& game) -> std::expected<void, GameError> {
    if (auto turn = side_in_progress(game); !turn) return std::unexpected(turn.error());
    if (player_of(side) != PlayerType::Human) return std::unexpected(GameError::not_your_turn());
    return {};
  });
  if (accepted) send(GameCommand::human(HumanAction::Resign, side));
  return accepted;
}

// Unlike a resignation, this is open only to the side on turn. The turn and the impasse state come
// from the same read, so both belong to one position.
std::expected<void, GameError> GameSession::declare_win(Color side) {
  auto accepted = shared_->read([&](const GameSharedState& game) -> std::expected<void, GameError> {
    auto turn = side_in_progress(game);
    if (!turn) return std::unexpected(turn.error());
    if (*turn != side) return std::unexpected(GameError::not_your_turn());
    if (!game.impasse(side).can_declare) return std::unexpected(GameError::impasse_not_satisfied());
    return {};
  });
  if (accepted) send(GameCommand::human(HumanAction::DeclareWin, side));
  return accepted;
}

// Asks only that the game is in progress; whose turn it is makes no difference to the check.
std::expected<void, GameError> GameSession::instant_move() {
  auto accepted = shared_->read([&](const GameSharedState& game) -> std::expected<void, GameError> {
    if (auto turn = side_in_progress(game); !turn) return std::unexpected(turn.error());
    return {};
  });
  if (accepted) send(GameCommand::instant_move());
  return accepted;
}

// The first end stands: if the game was already won, that result is returned and the draw is not
// written. Calling it again gives the same end.
GameEnd GameSession::abort() {
  return shared_->write([](GameSharedState& game) {
    if (!game.game_end) game.game_end = GameEnd{GameResult::draw(), GameEndReason::Aborted};
    game.freeze_clock();
    return *game.game_end;
  });
}

// Goes back up to move_count moves along the parents of the current node, deletes what the game
// added on the way, and sets judge, clock and turn to match. Against an engine, a user on turn who
// takes back 2 undoes the engine's reply and their own move before it, and is on turn again.
std::expected<void, GameError> GameSession::take_back(std::uint64_t move_count) {
  log::info(kGameLogTarget, "GameSession::take_back: move_count={}", move_count);
  // Whether anything was taken back, so that the task and the interface hear of it.
  auto taken = shared_->write([&](GameSharedState& game) -> std::expected<bool, GameError> {
    auto turn = side_in_progress(game);
    if (!turn) return std::unexpected(turn.error());
    // An engine on turn may be searching the current position, which must not change under it.
    if (player_of(*turn) == PlayerType::Engine) {
      log::info(kGameLogTarget, "GameSession::take_back: rejected during the engine's turn");
      return std::unexpected(GameError::not_your_turn());
    }
    // Zero is accepted as a request with nothing to do: the caller sees success, but no command or
    // notice goes out.
    if (move_count == 0) return false;

    const auto& kifu = game.workspace.kifu();
    const NodeId current = game.workspace.current_node_id();
    NodeId target = current;
    std::uint64_t steps = 0;
    std::vector<NodeId> doomed;  // the nodes this game added, deepest first
    // Stops at the game's first node however many moves are asked for. With two moves A and B
    // played and a move_count of 5, steps ends at 2, target is the first node and doomed holds B,
    // then A.
    while (steps < move_count && target != start_node_id_) {
      const auto* node = kifu.node(target);
      if (node == nullptr) return std::unexpected(GameError::internal("Node not found"));
      if (!node->parent_id) break;
      if (!existing_node_ids_.contains(target)) doomed.push_back(target);
      target = *node->parent_id;
      ++steps;
    }
    // Reached when the game stands at its first node or at a node with no parent.
    if (target == current) {
      log::info(kGameLogTarget, "GameSession::take_back: nothing to take back");
      return false;
    }

    // The workspace leaves the branch before its nodes are removed, so the current node is never
    // one of those deleted. If this fails, nothing has been changed yet.
    if (auto moved = game.workspace.navigate(target, workspace::NavigationAnimationMode::None); !moved)
      return std::unexpected(GameError::workspace(moved.error().message()));
    // Deepest first, so that a node goes before its parent. A removal that fails is only logged,
    // because the position has already moved back.
    for (const NodeId& id : doomed) {
      if (auto removed = game.workspace.remove_node(id); !removed)
        log::warn(kGameLogTarget, "Failed to remove node {}: {}", id.text(), removed.error().message());
    }
    // The judge goes back by the steps really taken, which can be fewer than move_count.
    game.judge.rewind(steps, game.workspace.position());
    // At the game's first node the clocks start afresh: times an earlier record left there belong to
    // another game.
    const auto* arrived = game.workspace.kifu().node(target);
    // The node is looked up again after the removals, not kept from the walk. Past the first node,
    // the times stored with it are the ones to go back to.
    if (target == start_node_id_ || arrived == nullptr) {
      game.clock.reset_main_times();
    } else {
      game.clock.restore(arrived->time);
    }
    const Color next = game.workspace.position().turn();
    // The state and the clock must name the same side, so both take it from the position just
    // reached.
    game.state = GameState(GameState::Playing{next});
    game.clock.start_turn(next);
    return true;
  });
  // The command and the notice go out after the write has ended, and only when something was taken
  // back.
  if (!taken) return std::unexpected(taken.error());
  if (*taken) {
    send(GameCommand::take_back());
    notify();
  }
  return {};
}

// Decides whether the user may touch the pieces, and which side's. It is forbidden once the game
// has ended, while either engine searches on its own turn, and when the side to move is not human;
// otherwise only that side's pieces are allowed.
UserPieceOperationPolicy GameSession::move_policy(const GameSharedState& game) const {
  const std::optional<Color> turn = game.current_turn();
  if (game.game_end || !turn) return UserPieceOperationPolicy::forbidden();
  if (engine_searches(game.black_engine_thinking) || engine_searches(game.white_engine_thinking))
    return UserPieceOperationPolicy::forbidden();
  if (player_of(*turn) != PlayerType::Human) return UserPieceOperationPolicy::forbidden();
  return UserPieceOperationPolicy::allowed_for(*turn);
}

// The frame shared by both kinds of click. It runs the click inside one write, finds out whether
// anything visible changed, and then tells the interface and, for a finished move, the task. The
// result is true for any change, even a mere selection.
template <class Click>
std::expected<bool, GameError> GameSession::after_click(Click&& click) {
  std::optional<KifuAction> made;
  Color mover = Color::Black;
  auto changed = shared_->write([&](GameSharedState& game) -> std::expected<bool, GameError> {
    const auto& board = game.workspace.board();
    const auto selected_before = board.selected_square;
    const auto dialog_before = board.promotion_dialog;
    // Read before the click, because a move passes the turn on: after Black moves the position
    // names White, yet the command must name Black.
    mover = game.workspace.position().turn();
    auto clicked = click(game);
    if (!clicked) return std::unexpected(GameError::workspace(clicked.error().message()));
    made = std::move(*clicked);
    const auto& after = game.workspace.board();
    // Without a move, only a changed selection or promotion dialog counts. A click that leaves
    // both as they were causes no notice.
    if (!made && after.selected_square == selected_before && after.promotion_dialog == dialog_before) return false;
    // Also called with an empty action, when only the selection or the dialog changed.
    game.on_human_move(made);
    return true;
  });
  if (changed && *changed) {
    notify();
    // A click that merely selects a piece or opens the dialog is of no concern to the task, so it
    // hears only of moves made.
    if (made) send(GameCommand::human(HumanAction::MoveApplied, mover));
  }
  return changed;
}

// The policy is worked out inside the same write as the click, so the turn cannot change between
// the two.
std::expected<bool, GameError> GameSession::click_square(const workspace::ExtendedSquare& square) {
  return after_click([&](GameSharedState& game) {
    return workspace::legal::helpers::click_square(game.workspace, square, move_policy(game));
  });
}

std::expected<bool, GameError> GameSession::click_promotion_dialog(bool promote) {
  return after_click([&](GameSharedState& game) -> std::expected<std::optional<KifuAction>, workspace::WorkspaceError> {
    // The dialog opened for a move the policy allowed, but the game may have ended (or an engine
    // begun to search) since: then the answer only closes it.
    if (!move_policy(game).allowed) {
      // No move is returned, but the closed dialog counts as a change in after_click, so the
      // interface is still notified.
      game.workspace.set_selection(std::nullopt);
      game.workspace.set_promotion_dialog(std::nullopt);
      return std::optional<KifuAction>();
    }
    return workspace::legal::helpers::click_promotion_dialog(game.workspace, promote);
  });
}

// Drops a selection and an open promotion dialog without playing the pending move. The task is not
// told, as the position stays the same.
void GameSession::click_outside() {
  shared_->write([](GameSharedState& game) {
    game.workspace.set_selection(std::nullopt);
    game.workspace.set_promotion_dialog(std::nullopt);
  });
}

// Setting the view it already has returns early and keeps the animation cache; a real change
// clears it.
void GameSession::set_flipped(bool flipped) {
  shared_->write([&](GameSharedState& game) {
    if (game.workspace.is_flipped() == flipped) return;
    game.workspace.set_flipped(flipped);
    game.workspace.clear_animation_cache();
  });
}

// Counts the steps from the current node back to the game's first node, so moves made before the
// game are left out. A game begun at move 30 and now at move 34 gives 4. A missing node or parent
// ends the count early.
std::uint32_t GameSession::moves_played(const LegalWorkspace& workspace) const {
  std::uint32_t count = 0;
  NodeId id = workspace.current_node_id();
  while (id != start_node_id_) {
    const auto* node = workspace.kifu().node(id);
    if (node == nullptr || !node->parent_id) break;
    id = *node->parent_id;
    ++count;
  }
  return count;
}

// Everything that can change is gathered in one read, so the board, clocks, thinking states and
// result all belong to the same moment.
GameSessionSnapshot GameSession::snapshot() const {
  return shared_->read([&](const GameSharedState& game) {
    GameSessionSnapshot snapshot;
    snapshot.workspace = game.workspace.snapshot();
    snapshot.config = config_;
    snapshot.state = game.state;
    snapshot.players = players_;
    snapshot.clock = game.clock.snapshot();
    snapshot.black_engine_thinking = game.black_engine_thinking;
    snapshot.white_engine_thinking = game.white_engine_thinking;
    snapshot.game_end = game.game_end;
    snapshot.moves_played = moves_played(game.workspace);
    snapshot.black_impasse = game.impasse(Color::Black);
    snapshot.white_impasse = game.impasse(Color::White);
    return snapshot;
  });
}

std::uint64_t GameSession::kifu_revision() const {
  return shared_->read([](const GameSharedState& game) { return game.workspace.kifu_revision(); });
}

void GameSession::clear_kifu_changed() {
  shared_->write([](GameSharedState& game) { game.workspace.clear_changed(); });
}

std::string GameSession::current_sfen() const {
  return shared_->read([](const GameSharedState& game) { return game.workspace.position().to_board_sfen().text(); });
}

// Ends the session and gives back its workspace with the result in the record. The session is
// taken by value, so it lives in the coroutine while the task is awaited.
async::Task<LegalWorkspace> GameSession::into_workspace_async(GameSession session) {
  log::info(kGameLogTarget, "GameSession::into_workspace_async: ending game session");
  session.send(GameCommand::abort());
  // There is no task when the session was created without a launcher; the wait is then skipped.
  if (session.task_) {
    async::JoinHandle<void> task = std::move(*session.task_);
    session.task_.reset();
    // A task that failed or was cancelled has nothing more to give.
    (void)co_await task.join();
  }
  // The state can be moved out only when this is its last owner. The task held another reference,
  // which is why it is joined first; a copy still held elsewhere stops the program flow here with
  // a panic.
  if (session.shared_.use_count() != 1) async::panic("shared state still has references");
  GameSharedState game = std::move(*session.shared_).take();
  session.shared_.reset();
  // The end goes into the record as an action of its own, with the final time. If it cannot be
  // added, a warning is logged and the workspace is returned all the same.
  if (game.game_end) {
    log::info(kGameLogTarget, "into_workspace_async: adding game_end to kifu: {}", json::debug_text(*game.game_end));
    if (auto added = game.workspace.make_action(KifuAction(*game.game_end), game.final_time); !added)
      log::warn(kGameLogTarget, "Failed to add game end to kifu: {}", added.error().debug());
    // The header is taken out, given the end time and set back whole, so its other entries are
    // kept.
    tavum::shogi::kifu::GameInfo info = game.workspace.kifu().game_info();
    note_game_end_time(info, std::chrono::system_clock::now());
    game.workspace.kifu_for_edit().set_game_info(std::move(info));
  }
  co_return std::move(game.workspace);
}

}  // namespace tavum::app::state::session::sessions::game
