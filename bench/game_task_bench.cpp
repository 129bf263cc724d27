// The game task with fake engines that answer at once, on the machine's clock:
// - EngineAgainstEngine: a game of rook shuttles to the fourfold repetition (12 moves); counters
//   "moves_per_second" and "cpu_ms" (this process's CPU time per game: the task, the engines' I/O tasks).
// - QuietEngine: one second of an engine that thinks without a word; "cpu_ms" is what the waiting
//   costs this process (no busy loop: close to nothing).
// - TimeUpDetection: a user's byoyomi of 200 ms runs out; "late_ms" is how long after the limit plus
//   the one-second grace the game's end is announced (the aim: within 110 ms).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/process/testing/fake_engine_folder.hpp"
#include "src/app/state/session/sessions/game/task.hpp"
#include "src/record/kifu/kifu.hpp"

namespace {

using namespace std::chrono_literals;
namespace game = tavum::app::state::session::sessions::game;
using tavum::process::testing::FakeEngineFolder;
using tavum::app::state::session::SessionUpdate;

constexpr std::string_view kHandshake = "expect usi\nsend id name Fake\nsend usiok\nawait isready\nsend readyok\n";

double cpu_ms() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto micros = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
  return (micros(usage.ru_utime) + micros(usage.ru_stime)) / 1000.0;
}

std::string shuttle(const char* there, const char* back) {
  std::string script(kHandshake);
  for (int i = 0; i < 3; ++i) script += std::string("await go infinite\nsend bestmove ") + there + "\nawait go infinite\nsend bestmove " + back + "\n";
  return script;
}

struct BenchGame {
  tavum::async::Runtime runtime;
  std::pair<tavum::app::state::session::SessionNotifier, tavum::async::Receiver<SessionUpdate>> notes =
      tavum::async::unbounded_channel<SessionUpdate>();
  std::optional<game::GameSession> session;

  void start(game::GameConfig config, game::RegisteredGameEngines engines) {
    session.emplace(game::GameSession::create(
        tavum::app::state::workspace::legal::LegalWorkspace::create(tavum::shogi::kifu::Kifu(tavum::shogi::BoardSfen()), false),
        std::move(config), notes.first, runtime.clock(), game::game_task_launcher(runtime, std::move(engines))));
    session->begin();
  }
  // Waits on the notifier until the game has ended.
  void wait_for_end() {
    while (!session->snapshot().game_end) {
      if (!runtime.block_on(notes.second.receive()).value_or(std::nullopt)) return;
    }
  }
  void finish() { (void)runtime.block_on(game::GameSession::into_workspace_async(std::move(*session))); }
};

game::GameEngineConfig engine_in(const FakeEngineFolder& folder, const char* name) {
  return {name, folder.engine(), {}};
}
tavum::app::state::engine_profiles::RegisteredEngine registered(const FakeEngineFolder& folder, const char* name) {
  return {{}, name, folder.engine()};
}

void EngineAgainstEngine(benchmark::State& state) {
  double moves = 0;
  double seconds = 0;
  double cpu = 0;
  for (auto _ : state) {
    FakeEngineFolder black(shuttle("2h3h", "3h2h"));
    FakeEngineFolder white(shuttle("8b7b", "7b8b"));
    BenchGame bench;
    game::GameConfig config;
    config.players = {game::PlayerType::Engine, game::PlayerType::Engine};
    config.black_engine = engine_in(black, "Black");
    config.white_engine = engine_in(white, "White");
    bench.start(config, {registered(black, "Black"), registered(white, "White")});
    // Time from the first move on: the starts are the handshakes' cost, not the loop's.
    while (bench.session->snapshot().moves_played == 0 && !bench.session->snapshot().game_end)
      (void)bench.runtime.block_on(bench.notes.second.receive());
    const auto begun = std::chrono::steady_clock::now();
    const double cpu_before = cpu_ms();
    bench.wait_for_end();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    cpu += cpu_ms() - cpu_before;
    moves += static_cast<double>(bench.session->snapshot().moves_played - 1);
    bench.finish();
  }
  state.counters["moves_per_second"] = seconds > 0 ? moves / seconds : 0;
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(EngineAgainstEngine)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void QuietEngine(benchmark::State& state) {
  double cpu = 0;
  for (auto _ : state) {
    FakeEngineFolder black(std::string(kHandshake) + "await go infinite\nawait stop\nsend bestmove resign\n");
    BenchGame bench;
    game::GameConfig config;
    config.players.black = game::PlayerType::Engine;
    config.black_engine = engine_in(black, "Black");
    bench.start(config, {registered(black, "Black"), std::nullopt});
    while (!(bench.session->snapshot().black_engine_thinking && bench.session->snapshot().black_engine_thinking->is_active))
      (void)bench.runtime.block_on(bench.notes.second.receive());
    const double cpu_before = cpu_ms();
    std::this_thread::sleep_for(1s);
    cpu += cpu_ms() - cpu_before;
    bench.finish();
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(QuietEngine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void TimeUpDetection(benchmark::State& state) {
  double late = 0;
  for (auto _ : state) {
    BenchGame bench;
    game::GameConfig config;
    config.time_control = tavum::shogi::kifu::TimeControl{tavum::util::time::DurationMS(0),
                                                         tavum::util::time::DurationMS(0), std::nullopt,
                                                         tavum::util::time::DurationMS(200)};
    bench.start(config, {});
    const auto limit = std::chrono::steady_clock::now() + 1200ms;
    bench.wait_for_end();
    late += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - limit).count();
    bench.finish();
  }
  state.counters["late_ms"] = late / static_cast<double>(state.iterations());
}
BENCHMARK(TimeUpDetection)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
