/*
 * Takes one game from launching its engines to letting them go. The engines are started one after
 * another; a start that fails or is aborted records the game's end there and then, and only when
 * none is left to start does the game enter Playing and the loop take over. Started engines are
 * kept in a table owned by the task's coroutine, so an early return gives them up as well.
 * Commands arrive on one channel, read by the start-up code first and handed to the loop
 * afterwards. The shared state is read and changed in short locked sections that end before
 * anything is awaited.
 */
#include "src/app/state/session/sessions/game/task.hpp"

#include <algorithm>
#include <utility>

#include "src/app/state/session/sessions/engine_launch.hpp"
#include "src/app/state/session/sessions/game/loop.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/handshake.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/select.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session::sessions::game {

namespace {

namespace usi = tavum::shogi::usi;
using tavum::shogi::kifu::GameEndReason;
using tavum::shogi::kifu::GameResult;

using Started = std::expected<UsiEngine, UsiError>;

// The start as a task of its own, so that an abort can end it where it waits (which kills a process
// it had launched).
async::Task<void> start_into(async::Runtime& runtime, std::filesystem::path path,
                             usi_protocol::EnginePosition position, usi::OptionValues values,
                             async::Duration timeout, async::OneShotSender<Started> out) {
  // Path, position and values are parameters by value, so they live in this coroutine's frame
  // while the start is suspended. Only the runtime is a reference and has to outlive the task.
  Started started = co_await usi::start(runtime, std::move(path), std::move(position), std::move(values), timeout);
  out.send(std::move(started));
}

// How one engine's start ended.
struct StartEnd {
  // There are two layers: no value means aborted, while a value holding an error means the start
  // failed. `start_engines` turns the first into an Aborted draw and the second into an
  // EngineFailed draw.
  std::optional<Started> started;  // none: aborted
};

// Starts the engine while watching the commands: an `Abort` abandons the start; anything else is
// consumed. The watch ends only when the command channel closes.
async::Task<StartEnd> start_watching_commands(GameTaskEnvironment& environment,
                                              async::Receiver<GameCommand>& commands,
                                              std::filesystem::path path,
                                              usi_protocol::EnginePosition position,
                                              usi::OptionValues values) {
  async::Runtime& runtime = *environment.runtime;
  auto [started_tx, started_rx] = async::oneshot<Started>();
  auto starter = runtime.spawn(start_into(runtime, std::move(path), std::move(position), std::move(values),
                                          environment.timings.engine_start, std::move(started_tx)));
  // Goes false once the command channel is closed. A closed channel has its empty answer ready at
  // once, so selecting on it again would spin instead of waiting for the start.
  bool watching = true;
  bool aborted = false;
  std::optional<Started> started;
  while (!aborted && !started) {
    // The commands are looked at first on every wake-up.
    if (watching) {
      if (auto queued = commands.try_receive()) {
        if (queued->kind == GameCommand::Kind::Abort) aborted = true;
        // Goes round again until the queue is empty, so an abort queued behind other commands is
        // found before the start's answer is looked at.
        continue;
      } else if (queued.error() == async::TryRecvError::Closed) {
        watching = false;
      }
    }
    auto event = co_await async::select(async::only_if(watching, async::when_received(commands)),
                                        async::when_received(started_rx));
    // The index follows the order of the arguments to `select`: 0 is the command channel, 1 the
    // start's answer.
    if (event.index() == 0) {
      const std::optional<GameCommand>& command = std::get<0>(event);
      if (!command) {
        watching = false;
      } else if (command->kind == GameCommand::Kind::Abort) {
        aborted = true;
      }
    } else {
      std::optional<Started> answer = std::move(std::get<1>(event));
      // A start task that ended without an answer panicked: the start failed.
      started.emplace(answer ? std::move(*answer) : Started(std::unexpected(UsiError(UsiError::LaunchProcessFailed{}))));
    }
  }
  if (aborted) {
    // Wait until the start has unwound, so that no half-started process is left behind.
    starter.abort();
    co_await starter.join();
    co_return StartEnd{};
  }
  // Sending the answer is the start task's last step, so there is next to nothing left to wait
  // for.
  co_await starter.join();
  co_return StartEnd{std::move(started)};
}

// The reference points into `engines`, which must stay alive as long as the result is used.
const std::optional<engine_profiles::RegisteredEngine>& registered_for(const RegisteredGameEngines& engines,
                                                                       Color side) {
  return side == Color::Black ? engines.black : engines.white;
}

// Starts every engine side; false when the game ended meanwhile (its end recorded).
async::Task<bool> start_engines(GameTaskEnvironment& environment, GameTaskInputs& inputs, EngineTable& engines) {
  const std::vector<EngineStartEntry> entries = engines_to_start(inputs.config);
  // A game between two users has nothing to start and goes straight on to Playing.
  if (entries.empty()) co_return true;
  log::info(kGameTaskLogTarget, "run_game_task: starting {} engine(s)", entries.size());
  for (const EngineStartEntry& entry : entries) {
    const std::string side = side_name(entry.color);
    // The position is copied out under the read lock, which is released before the start is
    // awaited.
    auto position =
        inputs.shared->read([](const GameSharedState& game) { return current_engine_position(game); });
    if (!position) {
      log::error(kGameTaskLogTarget, "run_game_task: the record cannot give the position to start the engine for {} at", side);
      finish_game(*inputs.shared, inputs.notifier, GameEnd{GameResult::draw(), GameEndReason::EngineFailed});
      co_return false;
    }
    log::info(kGameTaskLogTarget, "run_game_task: starting engine for {}", side);
    const auto& registered = registered_for(environment.engines, entry.color);
    // The registered profile decides what is launched: its path goes to the start, while the
    // configured path in `entry` is only named in the log.
    if (!registered) {
      log::error(kGameTaskLogTarget, "run_game_task: failed to start engine for {}: {} ({})", side, kUnregisteredEngineMessage,
                 entry.engine_path.string());
      finish_game(*inputs.shared, inputs.notifier, GameEnd{GameResult::draw(), GameEndReason::EngineFailed});
      co_return false;
    }
    StartEnd end = co_await start_watching_commands(environment, inputs.commands, registered->path,
                                                    std::move(*position), entry.engine_options);
    // Has to be tested before the result inside is looked at, since an aborted start holds none.
    if (!end.started) {
      log::info(kGameTaskLogTarget, "run_game_task: aborted while starting the engine");
      finish_game(*inputs.shared, inputs.notifier, GameEnd{GameResult::draw(), GameEndReason::Aborted});
      co_return false;
    }
    if (!*end.started) {
      log::error(kGameTaskLogTarget, "run_game_task: failed to start engine for {}: {}", side, error_text(end.started->error()));
      finish_game(*inputs.shared, inputs.notifier, GameEnd{GameResult::draw(), GameEndReason::EngineFailed});
      co_return false;
    }
    log::info(kGameTaskLogTarget, "run_game_task: engine started for {}", side);
    engines.put(entry.color, std::move(**end.started));
    inputs.shared->write([&](GameSharedState& game) {
      // Only a Starting state has a pending list, and any other state is left alone. The
      // alternative is copied, changed and put back as a whole: {Black, White} becomes {White}
      // once Black's engine runs.
      if (const auto* starting = std::get_if<GameState::Starting>(&game.state.variant())) {
        GameState::Starting left = *starting;
        std::erase(left.pending, entry.color);
        game.state = GameState(std::move(left));
      }
    });
    // Sent after the write section has ended, so whoever reacts by reading the state does not run
    // into this lock.
    notify(inputs.notifier, SessionUpdate::Session);
  }
  co_return true;
}

}  // namespace

// Both arguments are references held across the lookups, so they must stay alive until the
// returned task has finished. A side played by a user keeps an empty entry.
async::Task<RegisteredGameEngines> find_game_engines(const engine_profiles::EngineProfilesState& profiles,
                                                     const GameConfig& config) {
  RegisteredGameEngines found;
  if (config.players.black == PlayerType::Engine && config.black_engine) {
    found.black = co_await profiles.find_registered_engine(config.black_engine->engine_path);
  }
  if (config.players.white == PlayerType::Engine && config.white_engine) {
    found.white = co_await profiles.find_registered_engine(config.white_engine->engine_path);
  }
  co_return found;
}

std::vector<EngineStartEntry> engines_to_start(const GameConfig& config) {
  std::vector<EngineStartEntry> entries;
  const auto add = [&](PlayerType player, const std::optional<GameEngineConfig>& engine, Color side) {
    // The same condition as in `find_game_engines`, so a side that gets an entry here is one whose
    // path was looked up there.
    if (player == PlayerType::Engine && engine) entries.push_back({engine->engine_path, engine->engine_options, side});
  };
  add(config.players.black, config.black_engine, Color::Black);
  add(config.players.white, config.white_engine, Color::White);
  return entries;
}

void enter_playing(SharedGame& shared, SessionNotifier& notifier) {
  // One write section covers all three changes, so no reader sees Playing with the clock still
  // stopped or with an old history. Side, clock and history are taken from the same position.
  shared.write([](GameSharedState& game) {
    const Color side = game.workspace.position().turn();
    game.state = GameState(GameState::Playing{side});
    game.clock.start_turn(side);
    game.judge.restart(game.workspace.position());
  });
  notify(notifier, SessionUpdate::Session);
}

async::Task<void> run_game_task(GameTaskEnvironment environment, GameTaskInputs inputs) {
  log::info(kGameTaskLogTarget, "run_game_task: started");
  EngineTable engines;
  const bool started = co_await start_engines(environment, inputs, engines);
  // The end is already recorded. Returning destroys `engines`, so an engine that had started
  // before the other one failed is let go here too.
  if (!started) co_return;

  log::info(kGameTaskLogTarget, "run_game_task: transitioning to Playing");
  enter_playing(*inputs.shared, inputs.notifier);

  log::info(kGameTaskLogTarget, "run_game_task: entering game loop");
  PonderTable ponders;
  // The engine and ponder tables stay owned by this coroutine while the loop works on them, so the
  // engines still in the table after the loop can be shut down below.
  GameTurnContext turn{*environment.runtime, *inputs.shared, inputs.notifier, inputs.commands,
                       inputs.config,        engines,        ponders,         environment.timings};
  co_await run_game_loop(turn);

  log::info(kGameTaskLogTarget, "run_game_task: shutting down engines");
  for (const Color side : engines.sides()) {
    log::info(kGameTaskLogTarget, "run_game_task: shutting down engine for {}", side_name(side));
    engines.take(side);  // an idle engine is sent "quit" in the background; a searching one is killed
  }
  log::info(kGameTaskLogTarget, "run_game_task: finished");
}

GameTaskLauncher game_task_launcher(async::Runtime& runtime, RegisteredGameEngines engines, GameTimings timings) {
  // The call moves `engines` out of the closure, so a launcher serves one game. The runtime is
  // captured by reference and must outlive the launcher.
  return [&runtime, engines = std::move(engines), timings](GameTaskInputs inputs) mutable {
    GameTaskEnvironment environment{&runtime, std::move(engines), timings};
    return runtime.spawn(run_game_task(std::move(environment), std::move(inputs)));
  };
}

}  // namespace tavum::app::state::session::sessions::game
