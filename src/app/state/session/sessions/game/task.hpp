// The game task: the one task that drives a game. It starts the engines of the engine sides (Black's,
// then White's) at the record's current position, moves the game from Starting to Playing, runs the
// game loop until the game ends and then lets the engines go.
//
//   RegisteredGameEngines engines = co_await find_game_engines(profiles, config);
//   auto session = GameSession::create(std::move(workspace), config, notifier, runtime.clock(),
//                                      game_task_launcher(runtime, std::move(engines)));
//
// Only registered engines run: a side whose engine path no profile registers is not started, and the
// game ends as an engine failure. Every change goes into the shared state, followed by Session on the
// notifier; the task never touches the interface.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "src/app/state/engine_profiles/state.hpp"
#include "src/app/state/session/sessions/game/game_session.hpp"
#include "src/app/state/session/sessions/game/turn_support.hpp"
#include "src/engine_client/options.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::session::sessions::game {

// What the profile lookup returned for each side's engine path; none: that path is not registered.
struct RegisteredGameEngines {
  std::optional<engine_profiles::RegisteredEngine> black;
  std::optional<engine_profiles::RegisteredEngine> white;
};

// The registered profile for each engine side that has an engine configuration.
async::Task<RegisteredGameEngines> find_game_engines(const engine_profiles::EngineProfilesState& profiles,
                                                     const GameConfig& config);

struct GameTaskEnvironment {
  async::Runtime* runtime = nullptr;
  RegisteredGameEngines engines;
  GameTimings timings;
};

struct EngineStartEntry {
  std::filesystem::path engine_path;
  tavum::shogi::usi::OptionValues engine_options;
  Color color = Color::Black;
};

// Black's entry first; a side gets one when an engine plays it and its configuration is there.
std::vector<EngineStartEntry> engines_to_start(const GameConfig& config);

// Playing with the current position's side to move, its clock running and the history restarted.
void enter_playing(SharedGame& shared, SessionNotifier& notifier);

async::Task<void> run_game_task(GameTaskEnvironment environment, GameTaskInputs inputs);

// A launcher that spawns the game task on `runtime`.
GameTaskLauncher game_task_launcher(async::Runtime& runtime, RegisteredGameEngines engines,
                                    GameTimings timings = {});

}  // namespace tavum::app::state::session::sessions::game
