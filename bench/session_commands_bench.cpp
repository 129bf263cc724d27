// A session command's whole road: `navigate` one step on a 2,000-node record that carries a review
// analysis on every node, from the call through the session lock, the move and the emitted
// "state-updated-event" to the answer. The target is under 2 ms per step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/workspace/legal/test_support.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"

namespace {

using namespace tavum::app;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;

// The rooks walk back and forth: 2,000 moves on one line, each with a stored review analysis.
Kifu long_record(std::vector<NodeId>& line) {
  Kifu kifu{tavum::shogi::BoardSfen()};
  const char* cycle[] = {"2h3h", "8b7b", "3h2h", "7b8b"};
  NodeId at = kifu.root_id();
  line.push_back(at);
  for (int ply = 0; ply < 2000; ++ply) {
    at = *kifu.add_action(at, state::workspace::test_support::move(cycle[ply % 4]), {});
    ::usi::SearchInfo info;
    info.depth = 18;
    info.nodes = 1'000'000;
    info.score = ::usi::EvalScore{ply % 200 - 100, ::usi::ScoreKind::CpExact};
    ::usi::Pv pv;
    pv.moves = {*::shogi::Move::from_usi(cycle[(ply + 1) % 4]),
                *::shogi::Move::from_usi(cycle[(ply + 2) % 4])};
    info.pv.push_back(pv);
    (void)kifu.set_review_analysis(at, tavum::shogi::kifu::EngineProfileName("TavumEngine"), info);
    line.push_back(at);
  }
  return kifu;
}

// Counts the events that reach the interface.
class CountingSink final : public EventSink {
 public:
  std::expected<void, std::string> deliver(std::string_view, std::string_view) override {
    ++events;
    return {};
  }
  std::size_t events = 0;
};

void NavigateOneStep(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavum_session_commands_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  auto plugin = std::make_shared<store::StorePlugin>(store::StorePluginOptions{folder, nullptr});
  auto bus = std::make_shared<EventBus>();
  auto sink = std::make_shared<CountingSink>();
  bus->add_sink(sink);
  auto explorer = tavum::async::unbounded_channel<state::explorer::ExplorerChanged>();
  auto profiles = tavum::async::unbounded_channel<state::engine_profiles::ProfilesChanged>();
  auto session = tavum::async::unbounded_channel<state::session::SessionUpdate>();
  auto app = state::AppState::create(AppHandle{plugin, bus, folder}, explorer.first, profiles.first,
                                     session.first, {});
  tavum::async::TestRuntime runtime;
  std::vector<NodeId> line;
  auto load = [](std::shared_ptr<state::AppState> shared, Kifu kifu) -> tavum::async::Task<void> {
    auto part = co_await shared->session->write();
    co_await part->load_kifu(std::move(kifu));
  };
  (void)runtime.block_on(load(app, long_record(line)));

  // Back and forth between two neighbours in the middle of the line.
  const std::string arguments[2] = {R"({"nodeId":")" + line[1000].text() + R"(","animationMode":"Natural"})",
                                    R"({"nodeId":")" + line[1001].text() + R"(","animationMode":"Natural"})"};
  const tavum::json::JsonValue payloads[2] = {*tavum::json::parse(arguments[0]),
                                              *tavum::json::parse(arguments[1])};
  const commands::CommandContext context{&runtime, app, nullptr};
  std::size_t step = 0;
  std::size_t failed = 0;
  for (auto _ : state) {
    commands::invoke_handler(context, commands::Invocation{"navigate", payloads[step++ % 2],
                                                           commands::Responder([&](commands::Answer answer) {
                                                             if (!answer.ok) ++failed;
                                                           })});
    runtime.run_until_idle();
  }
  if (failed != 0 || sink->events != step) state.SkipWithError("a step failed or was not announced");
  app.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(NavigateOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace
