// The session's views on a large record: the whole session snapshot as the interface receives it
// (built and written as JSON text), and one node's stored analysis as display lines, on a record of
// 300 positions each holding five 30-move variations; the snapshot of a ten-thousand-node record;
// and a step with its snapshot on a 100,000-ply one.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/app/state/session/state.hpp"
#include "tavum_json/json.hpp"

namespace {

namespace session = tavum::app::state::session;
using tavum::app::state::workspace::LegalWorkspace;
using tavum::shogi::kifu::EngineProfileName;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::NodeId;

constexpr const char* kShuttle[] = {"2h3h", "8b7b", "3h2h", "7b8b"};

// Five variations of 30 moves for Black to move with the rooks at home: a different first move,
// then the rooks shuttle.
std::vector<::usi::Pv> five_variations() {
  constexpr const char* kFirst[] = {"1g1f", "9g9f", "5i5h", "4g4f", "6g6f"};
  constexpr const char* kReplyFirst[] = {"8b7b", "2h3h", "7b8b", "3h2h"};
  std::vector<::usi::Pv> pvs;
  for (const char* first : kFirst) {
    ::usi::Pv pv;
    pv.moves.push_back(*::shogi::Move::from_usi(first));
    for (std::size_t i = 0; pv.moves.size() < 30; ++i) pv.moves.push_back(*::shogi::Move::from_usi(kReplyFirst[i % 4]));
    pv.score = ::usi::EvalScore{80, ::usi::ScoreKind::CpExact};
    pvs.push_back(std::move(pv));
  }
  return pvs;
}

struct LargeRecord {
  Kifu kifu{tavum::shogi::BoardSfen()};
  NodeId probe;  // Black to move with the rooks at home, deep in the line
};

LargeRecord large_record() {
  LargeRecord record;
  ::usi::SearchInfo report;
  report.depth = 24;
  report.pv = five_variations();
  report.score = report.pv.front().score;
  NodeId current = record.kifu.root_id();
  (void)record.kifu.set_review_analysis(current, EngineProfileName("bench"), report);
  for (std::size_t ply = 0; ply < 299; ++ply) {
    current = *record.kifu.add_action(current, KifuAction(*::shogi::Move::from_usi(kShuttle[ply % 4])), {});
    (void)record.kifu.set_review_analysis(current, EngineProfileName("bench"), report);
    if (ply == 287) record.probe = current;
  }
  return record;
}

session::SessionState state_over(Kifu kifu) {
  auto [notifier, signals] = tavum::async::unbounded_channel<session::SessionUpdate>();
  return session::SessionState(session::SessionSettings{},
                               session::KifuEditSession(LegalWorkspace::create(std::move(kifu), false)), notifier);
}

void BM_SessionSnapshotOfALargeRecord(benchmark::State& state) {
  auto record = large_record();
  auto sessions = state_over(std::move(record.kifu));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = tavum::json::serialize_lossy_paths(sessions.snapshot());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SessionSnapshotOfALargeRecord)->Unit(benchmark::kMillisecond);

// About ten thousand nodes: a main line of 9,000 rook shuttles and every 90 plies (Black to move) a
// side line of ten pawn pushes.
Kifu ten_thousand_nodes() {
  Kifu kifu{tavum::shogi::BoardSfen()};
  constexpr const char* kSide[] = {"1g1f", "1c1d", "9g9f", "9c9d", "5g5f", "5c5d", "4g4f", "4c4d", "6g6f", "6c6d"};
  NodeId current = kifu.root_id();
  for (std::size_t ply = 0; ply < 9000; ++ply) {
    if (ply % 90 == 0) {
      NodeId tip = current;
      for (std::size_t i = 0; i < 10; ++i) {
        tip = *kifu.add_action(tip, KifuAction(*::shogi::Move::from_usi(kSide[i])), {});
      }
    }
    current = *kifu.add_action(current, KifuAction(*::shogi::Move::from_usi(kShuttle[ply % 4])), {});
  }
  return kifu;
}

// The snapshot the page refetches after a change that keeps the record (a selected square): the
// kept texts of the move list and the tree go in as they are.
void BM_SessionSnapshotOfATenThousandNodeRecord(benchmark::State& state) {
  auto sessions = state_over(ten_thousand_nodes());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = tavum::json::serialize_lossy_paths(sessions.snapshot());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_SessionSnapshotOfATenThousandNodeRecord)->Unit(benchmark::kMillisecond);

// The writer itself on the two long parts, written afresh (what a changed record costs).
void BM_WriteTenThousandNodeTreeAndList(benchmark::State& state) {
  const LegalWorkspace workspace = LegalWorkspace::create(ten_thousand_nodes(), false);
  const auto tree = workspace.move_tree_snapshot(workspace.current_node_id());
  const auto& items = workspace.move_list().items;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto nodes_text = tavum::app::state::workspace::MoveTreeSnapshot::write_nodes(*tree.nodes);
    const auto items_text = tavum::app::state::workspace::MoveListSnapshot::write_items(items);
    bytes = nodes_text->size() + items_text->size();
    benchmark::DoNotOptimize(nodes_text->data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteTenThousandNodeTreeAndList)->Unit(benchmark::kMillisecond);

// A main line of `plies` rook shuttles, and its ids from the root.
Kifu shuttle_line(std::size_t plies, std::vector<NodeId>& line) {
  Kifu kifu{tavum::shogi::BoardSfen()};
  NodeId current = kifu.root_id();
  line.push_back(current);
  for (std::size_t ply = 0; ply < plies; ++ply) {
    current = *kifu.add_action(current, KifuAction(*::shogi::Move::from_usi(kShuttle[ply % 4])), {});
    line.push_back(current);
  }
  return kifu;
}

// One step along a 100,000-ply record, back and forth in its middle, and the snapshot the page
// refetches after it: what a step costs the backend on the longest record it opens. Neither the
// list nor the tree changes; the cost must not grow with the record.
void BM_StepAndSnapshotOnAHundredThousandPlies(benchmark::State& state) {
  std::vector<NodeId> line;
  auto sessions = state_over(shuttle_line(100'000, line));
  (void)tavum::json::serialize_lossy_paths(sessions.snapshot());
  std::size_t step = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const NodeId& target = line[50'000 + step++ % 2];
    if (!sessions.navigate(target, tavum::app::state::workspace::NavigationAnimationMode::Standard)) {
      state.SkipWithError("a step failed");
      break;
    }
    const std::string text = tavum::json::serialize_lossy_paths(sessions.snapshot());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StepAndSnapshotOnAHundredThousandPlies)->Unit(benchmark::kMillisecond);

void BM_DisplayPvsForANodeOfALargeRecord(benchmark::State& state) {
  auto record = large_record();
  auto sessions = state_over(std::move(record.kifu));
  for (auto _ : state) {
    auto shown = sessions.display_pvs_for_node(record.probe);
    if (!shown) state.SkipWithError("the probe node shows nothing");
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_DisplayPvsForANodeOfALargeRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
