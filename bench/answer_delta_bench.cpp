// The browser shell's difference of one answer from the one before, on session texts of the size a
// ten-thousand-node and a hundred-thousand-ply record give: a step (the board, the current index and
// the current node changed) and a new record (nothing in common, told whole). Bytes per second are
// of the new answer.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "tavum_shell/answer_delta.hpp"

namespace {

// A session-like text: the board, the move list's items, the tree's nodes, the current node.
std::string session_text(int plies, int current, std::string_view move = "▲７六歩") {
  std::string text = fmt::format(R"({{"board":{{"squares":[{}],"turn":"{}"}},"move_list":{{"items":[)", current * 7,
                                 current % 2 ? "Black" : "White");
  for (int i = 0; i < plies; ++i) {
    text += fmt::format(R"({}{{"node_id":"n{}","sibling_ids":[],"ply":{},"time":{{}},"move_text":"{}{}"}})",
                        i ? "," : "", i, i, move, i % 9);
  }
  text += fmt::format(R"(],"current_index":{},"move_tree":{{"root_id":"n0","nodes":{{)", current);
  for (int i = 0; i < plies; ++i) {
    text += fmt::format(R"({}"n{}":{{"id":"n{}","move_text":"{}{}","children":["n{}"],"comment":null}})", i ? "," : "",
                        i, i, move, i % 9, i + 1);
  }
  text += fmt::format(R"(}},"current_id":"n{}"}}}})", current);
  return text;
}

void Step(benchmark::State& state) {
  const std::string before = session_text(static_cast<int>(state.range(0)), 40);
  const std::string after = session_text(static_cast<int>(state.range(0)), 41);
  for (auto _ : state) {
    auto parts = tavum::shell::delta_parts(before, after);
    if (!parts) state.SkipWithError("a step was told whole");
    benchmark::DoNotOptimize(parts);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(after.size()));
  state.counters["answer_MB"] = static_cast<double>(after.size()) / 1e6;
}

void NewRecord(benchmark::State& state) {
  const std::string before = session_text(static_cast<int>(state.range(0)), 40);
  const std::string after = session_text(static_cast<int>(state.range(0)), 40, "△３四歩");
  for (auto _ : state) {
    auto parts = tavum::shell::delta_parts(before, after);
    if (parts) state.SkipWithError("a new record was told as a difference");
    benchmark::DoNotOptimize(parts);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(after.size()));
}

BENCHMARK(Step)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(NewRecord)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
