// The program's "unittest": every self-test of the engine runs and passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine_process.hpp"

namespace engine {
namespace {
namespace unit_test_command_slow_test {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing::EngineFolder;
using testing::RunOptions;

TEST(UnitTestProgram, EverySelfTestRunsAndPasses) {
  const EngineFolder folder;
  RunOptions options;
  options.time_out = std::chrono::minutes(10);
  const testing::EngineRun run = folder.run("unittest foo auto_player_depth 4\nquit\n", options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, StartsWith("=== Start UnitTest ===\nrandom_player_loop : 0\nauto_player_loop   : 0\n"
                                  "auto_player_depth  : 4\n[BookTools] feed_position_string....."));
  // The sections in their order, each check on its own line.
  size_t at = 0;
  for (const std::string section : {"\n[BookTools] ", "\n[Bitboard] ", "\n[Bitboard256] ", "\n[Position::",
                                    "\n[TT", "\n[USI::", "\n[Misc::"}) {
    const size_t found = run.out.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  EXPECT_THAT(run.out, Not(HasSubstr("failed\n")));
  EXPECT_THAT(run.out, HasSubstr("-> Passed all UnitTests.\n=== Finish UnitTest === \n"));
}

}  // namespace unit_test_command_slow_test
}  // namespace
}  // namespace engine
