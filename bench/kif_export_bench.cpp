// KIF export and re-import of whole records: `export_kif` (tree walk, record JSON, deflate, Base64,
// KIF text) and reading the text back (KIF reader, conversion, tavum-data restore and
// reconciliation). The "per_node" counter should stay flat from 5,000 to 20,000 nodes, for one deep
// line and for a record with many variations.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "kifu_convert/kif_reader.hpp"
#include "src/record/converter/jkf_import.hpp"
#include "src/record/converter/kif.hpp"
#include "src/record/converter/testing/random_kifu.hpp"

namespace {

using tavum::shogi::BoardSfen;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::KifuTime;
using tavum::shogi::kifu::NodeId;

// Both rooks step aside and back: legal for as long as one likes.
constexpr std::array<std::string_view, 4> kShuffle = {"2h3h", "8b7b", "3h2h", "7b8b"};

Kifu deep_line(std::int64_t nodes) {
  Kifu kifu{BoardSfen{}};
  NodeId parent = kifu.root_id();
  for (std::int64_t i = 0; i < nodes; ++i) {
    auto move = ::shogi::Move::from_usi(kShuffle[static_cast<std::size_t>(i % 4)]);
    KifuTime time;
    time.consumed = tavum::shogi::kifu::DurationMS(static_cast<std::uint64_t>(i % 7) * 1000 + 123);
    parent = *kifu.add_action(parent, *move, time);
    if (i % 10 == 0) (void)kifu.set_comment(parent, "コメント");
  }
  return kifu;
}

// About `nodes` nodes: a main line of up to 150 moves and short variations hanging from it.
Kifu branched(std::int64_t nodes) {
  const auto count = static_cast<std::size_t>(nodes);
  return tavum::shogi::converter::testing::random_kifu(
      42, {.main_length = 150, .branches = count / 11, .branch_length = 20, .visible_only = false});
}

template <Kifu (*Make)(std::int64_t)>
void BM_Export(benchmark::State& state) {
  const Kifu kifu = Make(state.range(0));
  for (auto _ : state) {
    auto text = tavum::shogi::converter::export_kif(kifu);
    benchmark::DoNotOptimize(text);
  }
  const auto nodes = static_cast<double>(kifu.nodes().size());
  state.counters["nodes"] = nodes;
  state.counters["per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <Kifu (*Make)(std::int64_t)>
void BM_Reimport(benchmark::State& state) {
  const Kifu kifu = Make(state.range(0));
  const std::string text = *tavum::shogi::converter::export_kif(kifu);
  for (auto _ : state) {
    auto record = kifu_convert::read_kif_text(text);
    auto back = tavum::shogi::converter::jkf::jkf_to_kifu(std::move(*record));
    benchmark::DoNotOptimize(back);
  }
  const auto nodes = static_cast<double>(kifu.nodes().size());
  state.counters["nodes"] = nodes;
  state.counters["per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Export<deep_line>)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reimport<deep_line>)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export<branched>)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reimport<branched>)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
