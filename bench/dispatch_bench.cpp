// Dispatch overhead per call: name lookup, argument decoding and the answer, with a body that does
// nothing (without the application state a body answers at once that it is not ready). Times are per
// call; the matcher alone is measured apart.
#include <benchmark/benchmark.h>

#include <string>

#include "src/app/commands/dispatcher.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"

namespace {

using namespace tavum::app::commands;

void LookUpName(benchmark::State& state) {
  const std::string names[] = {"resign", "update_engine_profile_option_values", "navigate", "Resign", "no_such"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(command_index(names[i++ % 5]));
}
BENCHMARK(LookUpName);

// One call dispatched, run and answered on the calling thread.
void DispatchCall(benchmark::State& state, const char* name, const char* arguments) {
  tavum::async::TestRuntime runtime;
  const CommandContext context{&runtime, nullptr, nullptr};
  const tavum::json::JsonValue payload = *tavum::json::parse(arguments);
  std::size_t answered = 0;
  for (auto _ : state) {
    invoke_handler(context, Invocation{name, payload, Responder([&](Answer answer) {
                                         benchmark::DoNotOptimize(answer.json.data());
                                         ++answered;
                                       })});
    runtime.run_until_idle();
  }
  if (answered != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a call was not answered");
}
BENCHMARK_CAPTURE(DispatchCall, no_arguments, "click_outside", "{}")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DispatchCall, two_arguments, "navigate", R"({"nodeId":"n12","animationMode":"None"})")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DispatchCall, missing_key, "navigate", R"({"node_id":"n12"})")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DispatchCall, unknown_name, "Navigate", "{}")->Unit(benchmark::kMicrosecond);

}  // namespace
