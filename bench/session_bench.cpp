// The sessions' engine work outside the engine: one review tick with a changed report (conclusion,
// Black's view, KI2 lines, the published phase and the stored analysis) deep in a record with ten
// long variations, and the analysis task's cost per node against an engine that answers at once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/testing/fake_engine_folder.hpp"
#include "src/app/state/session/sessions/analysis/session.hpp"
#include "src/app/state/session/sessions/kifu_edit/context.hpp"

namespace {

namespace session = tavum::app::state::session;
namespace kifu_edit = session::sessions::kifu_edit;
namespace analysis = session::sessions::analysis;
using tavum::app::state::workspace::LegalWorkspace;
using tavum::app::state::workspace::NavigationAnimationMode;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::NodeId;

constexpr const char* kShuttle[] = {"2h3h", "8b7b", "3h2h", "7b8b"};

// The rooks shuttle for `plies` plies; the last node is returned.
NodeId shuttle_line(Kifu& kifu, std::size_t plies) {
  NodeId current = kifu.root_id();
  for (std::size_t ply = 0; ply < plies; ++ply) {
    current = *kifu.add_action(current, KifuAction(*::shogi::Move::from_usi(kShuttle[ply % 4])), {});
  }
  return current;
}

// Ten variations of 60 moves from a position with Black to move and the rooks at home: a different
// first move each, then the shuttle.
std::vector<::usi::Pv> ten_long_variations() {
  constexpr const char* kFirst[] = {"1g1f", "2g2f", "3g3f", "4g4f", "5g5f",
                                    "6g6f", "7g7f", "8g8f", "9g9f", "5i5h"};
  std::vector<::usi::Pv> pvs;
  for (const char* first : kFirst) {
    ::usi::Pv pv;
    pv.moves.push_back(*::shogi::Move::from_usi(first));
    constexpr const char* kReplyFirst[] = {"8b7b", "2h3h", "7b8b", "3h2h"};
    for (std::size_t i = 0; pv.moves.size() < 60; ++i) {
      pv.moves.push_back(*::shogi::Move::from_usi(kReplyFirst[i % 4]));
    }
    pv.score = ::usi::EvalScore{100, ::usi::ScoreKind::CpExact};
    pvs.push_back(std::move(pv));
  }
  return pvs;
}

void BM_ReviewTickWithAChangedReport(benchmark::State& state) {
  Kifu kifu{tavum::shogi::BoardSfen()};
  const NodeId target = shuttle_line(kifu, 252);
  auto shared = std::make_shared<kifu_edit::KifuEditShared>(LegalWorkspace::create(std::move(kifu), false));
  (void)shared->workspace.navigate(target, NavigationAnimationMode::None);
  auto [notifier, signals] = tavum::async::unbounded_channel<session::SessionUpdate>();
  kifu_edit::ReviewContext context(shared, notifier, "bench");
  ::usi::SearchInfo engine_report;
  engine_report.depth = 20;
  engine_report.pv = ten_long_variations();
  double longest_store_us = 0;
  std::int32_t score = 0;
  for (auto _ : state) {
    ::usi::SearchInfo report = engine_report;
    report.score = ::usi::EvalScore{++score, ::usi::ScoreKind::CpExact};  // changed every tick
    context.prepare_info(report, target, std::nullopt);
    auto display = context.build_display_pvs(report, target);
    if (display.conversion_failed) state.SkipWithError("a variation did not convert");
    context.set_thinking(report, std::move(display.pvs), 1000, ::usi::UnixTime::now());
    const auto before = std::chrono::steady_clock::now();
    context.save_analysis(target, report);
    longest_store_us = std::max(
        longest_store_us,
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
    while (signals.try_receive()) {
    }
  }
  // The store is the one stretch under the write lock that grows with the record.
  state.counters["longest_store_us"] = longest_store_us;
}
BENCHMARK(BM_ReviewTickWithAChangedReport)->Unit(benchmark::kMillisecond);

void BM_AnalysisPerNodeAgainstAnInstantEngine(benchmark::State& state) {
  constexpr std::size_t kNodes = 200;
  Kifu kifu{tavum::shogi::BoardSfen()};
  shuttle_line(kifu, kNodes - 1);
  std::string script = "expect usi\nsend id name Instant\nsend usiok\nawait isready\nsend readyok\n";
  for (std::size_t i = 0; i < kNodes; ++i) {
    script += "await go infinite\nsend info depth 1 score cp 1 pv 7g7f\nsend bestmove 7g7f\n";
  }
  tavum::async::Runtime runtime;
  for (auto _ : state) {
    tavum::process::testing::FakeEngineFolder folder(script);
    analysis::AnalysisSettings settings;
    settings.engine_path = folder.engine();
    settings.think_time_ms = 60'000;  // each node ends on the engine's own answer
    analysis::AnalysisSession run(LegalWorkspace::create(kifu, false), settings);
    auto [notifier, signals] = tavum::async::unbounded_channel<session::SessionUpdate>();
    const auto started = std::chrono::steady_clock::now();
    run.spawn_task(runtime, notifier,
                   tavum::app::state::engine_profiles::RegisteredEngine{{}, "Instant", folder.engine()});
    while (!std::holds_alternative<analysis::AnalysisPhase::Completed>(run.progress().phase.variant()) &&
           !std::holds_alternative<analysis::AnalysisPhase::Error>(run.progress().phase.variant())) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double per_node_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() /
        kNodes;
    state.counters["per_node_ms"] = per_node_ms;
    (void)runtime.block_on(analysis::AnalysisSession::into_workspace_async(std::move(run), notifier));
  }
}
BENCHMARK(BM_AnalysisPerNodeAgainstAnInstantEngine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
