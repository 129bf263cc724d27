/*
 * Covers the command line's parsing, the choice of shell and the fixed limits of start and
 * shutdown. The parsing cases run through a helper that supplies the program's name, so a row
 * lists only the options themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/program/run.hpp"

namespace tavum {
namespace {
namespace cli_test {

std::expected<CommandLine, CommandLineStop> parse(std::vector<const char*> args) {
  // The parser takes the first entry as the program's name and skips it; without this the first
  // option of a row would be lost.
  args.insert(args.begin(), "tavum");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, OptionsAreReadOrRefusedWithTheUsage) {
  struct Case {
    std::vector<const char*> args;
    std::optional<CommandLine> options;
    int exit_code = 0;
  };
  // A row without options expects a refusal with the given exit code; --help is such a row too,
  // but with code 0. --port is accepted without --serve.
  const Case cases[] = {
      {{}, CommandLine{false, 0}},
      {{"--serve"}, CommandLine{true, 0}},
      {{"--serve", "--port", "8123"}, CommandLine{true, 8123}},
      {{"--port=0"}, CommandLine{false, 0}},
      {{"--serve", "--verbose"}, CommandLine{true, 0, true}},
      {{"--port", "65536"}, std::nullopt, 2},
      {{"--port", "x"}, std::nullopt, 2},
      {{"--unknown"}, std::nullopt, 2},
      {{"--help"}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.args);
    if (c.options) {
      ASSERT_TRUE(parsed.has_value()) << parsed.error().text;
      EXPECT_EQ(*parsed, *c.options);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().exit_code, c.exit_code);
      // The usage text names --serve, and none of the refused rows passes it, so finding it shows
      // that the help was appended to the error.
      EXPECT_NE(parsed.error().text.find("--serve"), std::string::npos);
    }
  }
}

TEST(CommandLine, TheBrowserShellServesWhereThereIsNoDisplayOrWhenAskedFor) {
  EXPECT_EQ(choose_shell({false, 0}, true), ShellKind::Desktop);
  EXPECT_EQ(choose_shell({false, 0}, false), ShellKind::Browser);
  EXPECT_EQ(choose_shell({true, 0}, true), ShellKind::Browser);
  EXPECT_EQ(choose_shell({true, 0}, false), ShellKind::Browser);
}

TEST(StartUp, TheContextThreadAndTheShutdownHaveTheirFixedBounds) {
  // 8 * 1024 * 1024 bytes, the 8MiB that run.cpp names when the thread cannot be created.
  EXPECT_EQ(kContextStackBytes, 8'388'608u);
  EXPECT_EQ(kContextFailureExitCode, 101);
  EXPECT_EQ(kShutdownDeadline, std::chrono::seconds(5));
}

}  // namespace cli_test
}  // namespace
}  // namespace tavum
