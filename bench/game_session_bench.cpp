// What the interface pays for a game's snapshot: `GameSession::snapshot` and its JSON text for
// records of 100, 500 and 2,000 nodes, every node holding both sides' game analyses of five
// variations of thirty moves. The counter "bytes" is the size of the text.
#include <benchmark/benchmark.h>

#include <string>

#include "src/app/state/session/sessions/game/game_session.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/clock.hpp"
#include "tavum_json/json.hpp"

namespace {

namespace game = tavum::app::state::session::sessions::game;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::NodeId;

::usi::SearchInfo five_variations() {
  static const char* const kMoves[] = {"2h3h", "8b7b", "3h2h", "7b8b", "7g7f", "3c3d"};
  ::usi::SearchInfo info;
  info.depth = 20;
  info.nodes = 12'345'678;
  info.score = ::usi::EvalScore{123, ::usi::ScoreKind::CpExact};
  for (int line = 0; line < 5; ++line) {
    ::usi::Pv pv;
    for (int ply = 0; ply < 30; ++ply) pv.moves.push_back(*::shogi::Move::from_usi(kMoves[(line + ply) % 6]));
    pv.score = info.score;
    info.pv.push_back(std::move(pv));
  }
  return info;
}

// A main line of rook shuttles with `plies` moves, each node analysed by both sides' engines.
Kifu analysed_record(std::size_t plies) {
  static const char* const kShuttle[] = {"2h3h", "8b7b", "3h2h", "7b8b"};
  Kifu kifu{tavum::shogi::BoardSfen()};
  const ::usi::SearchInfo info = five_variations();
  NodeId current = kifu.root_id();
  for (std::size_t ply = 0; ply < plies; ++ply) {
    current = *kifu.add_action(current, KifuAction(*::shogi::Move::from_usi(kShuttle[ply % 4])), {});
    for (auto side : {::shogi::Color::Black, ::shogi::Color::White})
      (void)kifu.set_game_analysis(current, side, "TavumEngine", info, false);
  }
  return kifu;
}

// A user against an engine over such a record, without a game task.
struct AnalysedGame {
  explicit AnalysedGame(std::int64_t nodes)
      : session(game::GameSession::create(tavum::app::state::workspace::LegalWorkspace::create(
                                              analysed_record(static_cast<std::size_t>(nodes) - 1), false),
                                          config(), channel.first, clock, nullptr)) {}
  static game::GameConfig config() {
    game::GameConfig config;
    config.players.white = game::PlayerType::Engine;
    config.white_engine = game::GameEngineConfig{"TavumEngine", "/engines/tavum", {}};
    return config;
  }

  tavum::async::VirtualClock clock;
  std::pair<tavum::app::state::session::SessionNotifier,
            tavum::async::Receiver<tavum::app::state::session::SessionUpdate>>
      channel = tavum::async::unbounded_channel<tavum::app::state::session::SessionUpdate>();
  game::GameSession session;
};

void BM_GameSnapshot(benchmark::State& state) {
  AnalysedGame game(state.range(0));
  for (auto _ : state) {
    auto snapshot = game.session.snapshot();
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_GameSnapshot)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_GameSnapshotAsJson(benchmark::State& state) {
  AnalysedGame game(state.range(0));
  auto& session = game.session;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = tavum::json::serialize(session.snapshot());
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GameSnapshotAsJson)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
