// "bench" through the program: a fixed-depth bench on one thread is deterministic, so its node count is
// the same on every run and equals the value recorded here (a change of the search or the default
// network changes it on purpose, and this value with it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "engine_process.hpp"

namespace engine {
namespace {
namespace bench_test {

using ::testing::HasSubstr;
using testing::EngineFolder;
using testing::EngineRun;

// The bench makes the engine ready before it sets its own options: these keep that short.
constexpr std::string_view BENCH_SETTINGS = "setoption name Threads value 1\nsetoption name USI_Hash value 16\n";

constexpr uint64_t BENCH_NODES_AT_DEPTH_6 = 19747;

uint64_t bench_nodes(const EngineRun& run) {
  std::smatch match;
  const std::regex pattern("Nodes searched  : ([0-9]+)\n");
  if (!std::regex_search(run.err, match, pattern)) return 0;
  return std::stoull(match[1].str());
}

TEST(BenchCommand, OneThreadAtAFixedDepthSearchesTheSameNodesEveryRun) {
  const EngineFolder folder;
  const std::string input = std::string(BENCH_SETTINGS) + "bench 16 1 6 default depth\nquit\n";
  const EngineRun first = folder.run(input);
  const EngineRun second = folder.run(input);
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_FALSE(first.timed_out);
  EXPECT_THAT(first.err, HasSubstr("Position: 4/4 ("));
  const uint64_t nodes = bench_nodes(first);
  EXPECT_GT(nodes, 0u);
  EXPECT_EQ(bench_nodes(second), nodes);
  EXPECT_EQ(nodes, BENCH_NODES_AT_DEPTH_6);
}

TEST(BenchCommand, CurrentBenchesThePositionSetBefore) {
  const EngineFolder folder;
  const EngineRun run =
      folder.run(std::string(BENCH_SETTINGS) + "position sfen 8k/9/7G1/9/9/9/9/9/K8 b G 1\nbench 16 1 2 current depth\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err, HasSubstr("Position: 1/1 (8k/9/7G1/9/9/9/9/9/K8 b G 1)"));
  EXPECT_THAT(run.out, HasSubstr("bestmove G*"));
}

}  // namespace bench_test
}  // namespace
}  // namespace engine
