// The game record's cost per node as it grows: adding moves one after another, writing the record as
// JSON and loading it back (which checks every link and replays every move), for one long line and for
// one node with very many children. The "per_node" counter is the time per node; it should stay flat
// from 1,000 to 10,000 nodes (to 100,000 children).
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "src/record/kifu/kifu.hpp"

namespace {

using tavum::shogi::BoardSfen;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuAction;
using tavum::shogi::kifu::KifuTime;
using tavum::shogi::kifu::NodeId;

// Both rooks step aside and back: legal for as long as one likes.
constexpr std::array<std::string_view, 4> kShuffle = {"2h3h", "8b7b", "3h2h", "7b8b"};

Kifu line_of(std::int64_t moves) {
  Kifu kifu{BoardSfen{}};
  NodeId parent = kifu.root_id();
  for (std::int64_t i = 0; i < moves; ++i) {
    auto move = ::shogi::Move::from_usi(kShuffle[static_cast<std::size_t>(i % 4)]);
    parent = *kifu.add_action(parent, KifuAction{*move}, KifuTime{});
  }
  return kifu;
}

void per_node(benchmark::State& state) {
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddMoves(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(line_of(state.range(0)));
  per_node(state);
}
BENCHMARK(BM_AddMoves)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  const Kifu kifu = line_of(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(kifu.serialize());
  per_node(state);
}
BENCHMARK(BM_Serialize)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const std::string text = line_of(state.range(0)).serialize();
  for (auto _ : state)
    benchmark::DoNotOptimize(Kifu::from_json(text));
  per_node(state);
}
BENCHMARK(BM_Load)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Every first move of the even game, over and over, as children of the root.
Kifu siblings(std::int64_t children) {
  constexpr std::array<std::string_view, 4> kFirstMoves = {"7g7f", "2g2f", "5i4h", "9g9f"};
  Kifu kifu{BoardSfen{}};
  for (std::int64_t i = 0; i < children; ++i) {
    auto move = ::shogi::Move::from_usi(kFirstMoves[static_cast<std::size_t>(i % 4)]);
    (void)kifu.add_action(kifu.root_id(), KifuAction{*move}, KifuTime{});
  }
  return kifu;
}

void BM_LoadSiblings(benchmark::State& state) {
  const std::string text = siblings(state.range(0)).serialize();
  for (auto _ : state)
    benchmark::DoNotOptimize(Kifu::from_json(text));
  per_node(state);
}
BENCHMARK(BM_LoadSiblings)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
