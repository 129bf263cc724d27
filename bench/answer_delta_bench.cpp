// The browser shell's difference of one answer from the one before, on session texts of the size a
// ten-thousand-node and a hundred-thousand-ply record give: a step (the board, the current index and
// the current node changed) and a new record (nothing in common, told whole). Bytes per second are
// of the new answer. A connection's step is timed twice: its answer written whole, and as the
// backend hands it on, the lists' kept texts as pieces, the base copied together and looked up
// after the answer went (which is off the answer's way, and not timed).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>

#include "tavum_json/pieced_text.hpp"
#include "tavum_shell/answer_delta.hpp"

namespace {

// The kept texts of a session-like answer: the move list's items and the tree's nodes.
struct Lists {
  std::shared_ptr<const std::string> items;
  std::shared_ptr<const std::string> nodes;
};

Lists lists_of(int plies, std::string_view move = "▲７六歩") {
  std::string items = "[";
  for (int i = 0; i < plies; ++i) {
    items += fmt::format(R"({}{{"node_id":"n{}","sibling_ids":[],"ply":{},"time":{{}},"move_text":"{}{}"}})",
                         i ? "," : "", i, i, move, i % 9);
  }
  std::string nodes = "{";
  for (int i = 0; i < plies; ++i) {
    nodes += fmt::format(R"({}"n{}":{{"id":"n{}","move_text":"{}{}","children":["n{}"],"comment":null}})", i ? "," : "",
                         i, i, move, i % 9, i + 1);
  }
  return {std::make_shared<const std::string>(items + "]"), std::make_shared<const std::string>(nodes + "}")};
}

// A session-like answer: the board, the move list's items, the tree's nodes, the current node.
tavum::json::PiecedText session_answer(int id, const Lists& lists, int current) {
  tavum::json::PiecedText text(fmt::format(R"({{"id":{},"resolved":true,"value":{{"board":{{"squares":[{}],"turn":"{}"}},"move_list":{{"items":)",
                                           id, current * 7, current % 2 ? "Black" : "White"));
  text.kept.push_back({text.written.size(), lists.items});
  text.written += fmt::format(R"(,"current_index":{},"move_tree":{{"root_id":"n0","nodes":)", current);
  text.kept.push_back({text.written.size(), lists.nodes});
  text.written += fmt::format(R"(,"current_id":"n{}"}}}}}})", current);
  return text;
}

std::string session_text(int plies, int current, std::string_view move = "▲７六歩") {
  const std::string message = session_answer(0, lists_of(plies, move), current).whole();
  const std::string_view head = R"({"id":0,"resolved":true,"value":)";
  return message.substr(head.size(), message.size() - head.size() - 1);
}

// One connection's steps along a record: each answer told from the one before.
void ConnectionStep(benchmark::State& state, bool in_pieces) {
  const Lists lists = lists_of(static_cast<int>(state.range(0)));
  tavum::shell::AnswerDeltas deltas;
  int id = 1;
  (void)deltas.messages_to_send(session_answer(id, lists, 40), 1);
  deltas.index_base();
  std::size_t bytes = 0;
  for (auto _ : state) {
    ++id;
    tavum::json::PiecedText answer = session_answer(id, lists, 40 + id % 2);
    bytes = answer.size();
    if (!in_pieces) answer = answer.whole();
    const auto messages = deltas.messages_to_send(std::move(answer), 1);
    if (messages.size() != 1 || messages.front().text.find(R"("delta")") == std::string::npos) state.SkipWithError("a step was told whole");
    state.PauseTiming();
    deltas.index_base();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
void ConnectionStepWhole(benchmark::State& state) { ConnectionStep(state, false); }
void ConnectionStepInPieces(benchmark::State& state) { ConnectionStep(state, true); }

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
BENCHMARK(ConnectionStepWhole)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ConnectionStepInPieces)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
