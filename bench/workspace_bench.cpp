// The board workspace's navigation across a long record with branches, and the build of a large move
// tree (the work a snapshot does when the tree cache is empty).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/app/state/workspace/move_tree.hpp"

namespace {

using tavum::app::state::workspace::LegalWorkspace;
using tavum::app::state::workspace::MoveTreeSnapshot;
using tavum::app::state::workspace::NavigationAnimationMode;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::NodeId;

KifuAction move(const char* usi) {
  return KifuAction(*::shogi::Move::from_usi(usi));
}

struct Record {
  Kifu kifu{tavum::shogi::BoardSfen()};
  std::vector<NodeId> mainline;
  std::vector<NodeId> branch_tips;
};

// A main line of rook shuttles (500 plies unless asked); every `branch_every` plies a three-move side
// line of edge pawns.
Record make_record(std::size_t branch_every, std::size_t plies = 500) {
  Record record;
  static const char* const kShuttle[] = {"2h3h", "8b7b", "3h2h", "7b8b"};
  static const char* const kBlackBranch[] = {"1g1f", "1c1d", "1f1e"};
  static const char* const kWhiteBranch[] = {"1c1d", "1g1f", "1d1e"};
  NodeId current = record.kifu.root_id();
  record.mainline.push_back(current);
  for (std::size_t ply = 0; ply < plies; ++ply) {
    if (ply % branch_every == 0) {
      NodeId tip = current;
      const auto& branch = ply % 2 == 0 ? kBlackBranch : kWhiteBranch;
      for (const char* usi : branch)
        tip = *record.kifu.add_action(tip, move(usi), {});
      record.branch_tips.push_back(tip);
    }
    current = *record.kifu.add_action(current, move(kShuttle[ply % 4]), {});
    record.mainline.push_back(current);
  }
  return record;
}

void BM_NavigateAcross500Plies(benchmark::State& state) {
  const Record record = make_record(50);
  auto workspace = LegalWorkspace::create(record.kifu, false);
  const NodeId& end = record.mainline.back();
  const NodeId& start = record.mainline.front();
  bool forward = true;
  for (auto _ : state) {
    auto moved = workspace.navigate(forward ? end : start, NavigationAnimationMode::Standard);
    benchmark::DoNotOptimize(moved);
    forward = !forward;
  }
  state.SetLabel("root <-> ply 500");
}
BENCHMARK(BM_NavigateAcross500Plies)->Unit(benchmark::kMicrosecond);

// A jump from the start to the last ply of a long record, and back: the cost must grow with the plies
// it moves, not with their square.
void BM_NavigateLongRecord(benchmark::State& state) {
  const auto plies = static_cast<std::size_t>(state.range(0));
  const Record record = make_record(plies, plies);  // one side line, at the start
  auto workspace = LegalWorkspace::create(record.kifu, false);
  const NodeId& end = record.mainline.back();
  const NodeId& start = record.mainline.front();
  for (auto _ : state) {
    auto there = workspace.navigate(end, NavigationAnimationMode::Standard);
    auto back = workspace.navigate(start, NavigationAnimationMode::Standard);
    if (!there || !back) state.SkipWithError("navigate failed");
  }
  state.SetLabel("root -> ply N -> root");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(plies * 2));
}
BENCHMARK(BM_NavigateLongRecord)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_NavigateBetweenBranches(benchmark::State& state) {
  const Record record = make_record(50);
  auto workspace = LegalWorkspace::create(record.kifu, false);
  std::size_t next = 0;
  for (auto _ : state) {
    // From a side line near the start to one near the end and back: up to the branch point, down again.
    const NodeId& target = record.branch_tips[next % 2 == 0 ? record.branch_tips.size() - 1 : 0];
    auto moved = workspace.navigate(target, NavigationAnimationMode::Standard);
    benchmark::DoNotOptimize(moved);
    ++next;
  }
}
BENCHMARK(BM_NavigateBetweenBranches)->Unit(benchmark::kMicrosecond);

void BM_BuildMoveTree2000Nodes(benchmark::State& state) {
  const Record record = make_record(1);  // 1 + 500 + 500 * 3 = 2001 nodes
  const NodeId& current = record.mainline[250];
  for (auto _ : state) {
    auto tree = MoveTreeSnapshot::build(record.kifu, current);
    benchmark::DoNotOptimize(tree);
  }
  state.SetLabel(std::to_string(record.kifu.nodes().size()) + " nodes");
}
BENCHMARK(BM_BuildMoveTree2000Nodes)->Unit(benchmark::kMillisecond);

void BM_SnapshotWithCachedTree(benchmark::State& state) {
  const Record record = make_record(1);
  auto workspace = LegalWorkspace::create(record.kifu, false);
  (void)workspace.snapshot();
  for (auto _ : state) {
    auto snapshot = workspace.snapshot();
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_SnapshotWithCachedTree)->Unit(benchmark::kMicrosecond);

}  // namespace
