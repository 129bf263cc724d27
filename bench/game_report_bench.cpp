// How long an engine's report holds the game's write lock: the write section of the report step
// (display lines in KI2, the thinking state, the stored game analysis) at ply 10, 150 and 400 of a
// record, with one and with five variations of twelve moves. Each iteration is timed on its own;
// the counters "median_us" and "p99_us" are its median and 99th percentile (the aim: p99 under 1 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "src/app/state/session/sessions/game/turn_support.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_async/clock.hpp"

namespace {

namespace game = tavum::app::state::session::sessions::game;
using tavum::shogi::kifu::KifuAction;

// Rook shuttles: any even ply leaves the even game's other pieces where they were, Black to move.
game::GameSharedState game_at_ply(std::size_t plies, const tavum::async::Clock& clock) {
  static const char* const kShuttle[] = {"2h3h", "8b7b", "3h2h", "7b8b"};
  auto workspace =
      tavum::app::state::workspace::legal::LegalWorkspace::create(tavum::shogi::kifu::Kifu(tavum::shogi::BoardSfen()), false);
  for (std::size_t ply = 0; ply < plies; ++ply)
    (void)workspace.make_action(KifuAction(*::shogi::Move::from_usi(kShuttle[ply % 4])), std::nullopt);
  game::GameSharedState state(std::move(workspace), game::GameClock(std::nullopt, clock),
                              game::GameJudge(tavum::shogi::kifu::ImpasseRule::Points24),
                              game::GameState(game::GameState::Playing{game::Color::Black}));
  state.black_engine_thinking = game::EngineThinkingState{game::Color::Black, true, std::nullopt, {}, false};
  return state;
}

// `lines` variations of twelve legal moves from such a position.
::usi::SearchInfo report_of(int lines, int depth) {
  static const char* const kLine[] = {"7g7f", "3c3d", "6g6f", "4c4d", "5g5f", "6a5b",
                                      "4i5h", "4a3b", "6i7h", "5a4b", "5i6h", "7a6b"};
  ::usi::SearchInfo info;
  info.depth = static_cast<std::uint32_t>(depth);
  info.nodes = 1'000'000;
  info.score = ::usi::EvalScore{35, ::usi::ScoreKind::CpExact};
  for (int line = 0; line < lines; ++line) {
    ::usi::Pv pv;
    for (const char* move : kLine) pv.moves.push_back(*::shogi::Move::from_usi(move));
    pv.score = ::usi::EvalScore{35 - line, ::usi::ScoreKind::CpExact};
    info.pv.push_back(std::move(pv));
  }
  return info;
}

void BM_OwnReportWriteSection(benchmark::State& state) {
  tavum::async::SteadyClock clock;
  game::GameSharedState game_state = game_at_ply(static_cast<std::size_t>(state.range(0)), clock);
  const std::optional<tavum::shogi::kifu::EngineProfileName> profile("TavumEngine");
  std::vector<double> micros;
  int depth = 1;
  for (auto _ : state) {
    // A new depth each time, as a changed report is: equal reports never reach the lock.
    const ::usi::SearchInfo report = report_of(static_cast<int>(state.range(1)), depth++);
    const auto start = std::chrono::steady_clock::now();
    game::apply_own_report(game_state, game::Color::Black, profile, report);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(game_state.black_engine_thinking);
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_OwnReportWriteSection)->ArgsProduct({{10, 150, 400}, {1, 5}})->ArgNames({"ply", "multipv"});

}  // namespace
