#include "command_loop/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/registry.hpp"

namespace engine {
namespace {
namespace program_slow_test {

// The test binary registers no engine: the entry reports it and ends after the 3-second pause.
TEST(ProgramEntrySlow, AnEmptyRegistryEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  ASSERT_TRUE(engine_registry().empty());
  const std::string out = (std::filesystem::temp_directory_path() / "tavum-no-engine.txt").string();
  char name[] = "TavumEngine";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(
      {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        program_entry(1, argv, nullptr);
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Error: no engine entry point.\n");
  std::filesystem::remove(out);
}

}  // namespace program_slow_test
}  // namespace
}  // namespace engine
