// Reading and writing a record-like document of about 5 MB: the nodes of a long game record with
// moves, comments and times, as a record file's data holds them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shogi/json.hpp"
#include "tavum_json/json.hpp"

namespace {

namespace json = tavum::json;

// Nodes refer to each other by id text, not by pointer, so the document is a flat list however
// long the game.
struct Node {
  std::string id;
  std::optional<std::string> parent_id;
  std::vector<std::string> children;
  std::optional<shogi::Move> last_action;
  std::uint32_t ply = 0;
  shogi::Color turn = shogi::Color::Black;
  std::optional<std::uint64_t> time;
  std::string comment;
  double evaluation = 0;
};

// The `type_tag` argument selects this overload for `Node`. A member is written and read only if
// it is listed here, so a new one needs its own `field`.
auto describe(json::type_tag<Node>) {
  return json::record<Node>(
      {"Node", "bench", ""}, json::field("id", &Node::id), json::field("parent_id", &Node::parent_id),
      json::field("children", &Node::children), json::field("last_action", &Node::last_action),
      json::field("ply", &Node::ply), json::field("turn", &Node::turn), json::field("time", &Node::time),
      json::field("comment", &Node::comment), json::field("evaluation", &Node::evaluation));
}

struct Record {
  std::string title;
  std::vector<Node> nodes;
};

auto describe(json::type_tag<Record>) {
  return json::record<Record>({"Record", "bench", ""}, json::field("title", &Record::title),
                              json::field("nodes", &Record::nodes));
}

// About 5 MB of compact JSON.
const Record& document() {
  // Built on the first call and then shared, read-only, by all the benchmarks.
  static const Record record = [] {
    Record built;
    built.title = "棋譜 benchmark";
    for (std::uint32_t i = 0; i < 22000; ++i) {
      Node node;
      node.id = "node-" + std::to_string(i);
      if (i > 0) node.parent_id = "node-" + std::to_string(i - 1);
      node.children = {"node-" + std::to_string(i + 1)};
      // The remainders keep both squares within 0 to 80. For i = 100 the move goes from 19 to 52
      // (700 % 81), with the last argument true; i = 99 is a pawn drop on 45. The two squares
      // coincide only when i is a multiple of 27, and those are drops.
      auto from = static_cast<std::uint8_t>(i % 81);
      auto to = static_cast<std::uint8_t>((i * 7) % 81);
      node.last_action = i % 3 == 0 ? shogi::Move::drop(shogi::Square{to}, shogi::PieceType::Pawn)
                                    : shogi::Move::normal(shogi::Square{from}, shogi::Square{to}, i % 5 == 0);
      node.ply = i;
      node.turn = i % 2 == 0 ? shogi::Color::Black : shogi::Color::White;
      // Every fourth node has no time, so the empty optional is covered as well.
      if (i % 4 != 0) node.time = 1000ULL * i;
      // Multi-byte text, a line break and quotes make the writer escape and the reader unescape.
      node.comment = i % 2 == 0 ? "▲７六歩と突いて角道を開ける。\n\"定跡\" の一手" : "";
      node.evaluation = static_cast<double>(i) * 0.37 - 120.5;
      built.nodes.push_back(std::move(node));
    }
    return built;
  }();
  return record;
}

// Gives the rate twice: as the library's bytes per second and as decimal megabytes. 5,000,000
// bytes in 20 ms make 250 MB/s.
void report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WriteCompact(benchmark::State& state) {
  const Record& record = document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = json::serialize(record);
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  report(state, bytes);
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_ReadTyped(benchmark::State& state) {
  // The text is made before the loop, so only reading is timed.
  const std::string text = *json::serialize(document());
  for (auto _ : state) {
    auto read = json::deserialize<Record>(text);
    benchmark::DoNotOptimize(read);
  }
  report(state, text.size());
}
BENCHMARK(BM_ReadTyped)->Unit(benchmark::kMillisecond);

void BM_ParseValue(benchmark::State& state) {
  const std::string text = *json::serialize(document());
  for (auto _ : state) {
    // Builds the generic value without filling `Node` or `Record`; compare with `BM_ReadTyped`.
    auto value = json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  report(state, text.size());
}
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMillisecond);

void BM_ValueRoundTrip(benchmark::State& state) {
  const Record& record = document();
  // No text is made in the loop; the size of the equivalent JSON is used so that the rate compares
  // with the other benchmarks.
  const std::size_t bytes = json::serialize(record)->size();
  for (auto _ : state) {
    auto value = json::to_value(record);
    auto back = json::from_value<Record>(*value);
    benchmark::DoNotOptimize(back);
  }
  report(state, bytes);
}
BENCHMARK(BM_ValueRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
