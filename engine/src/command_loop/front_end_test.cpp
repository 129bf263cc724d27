// The command loop, driven through the program.
#include "command_loop/front_end.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_process.hpp"

namespace engine {
namespace {
namespace front_end_test {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::EngineFolder;
using testing::EngineRun;
using testing::RunOptions;
using testing::without_keep_alive;

TEST(CommandLoop, QuitAndTheEndOfInputEndTheProgram) {
  const EngineFolder folder;
  for (const std::string_view input : {"quit\n", "quit now\n", "", "isready\n", "usi"}) {
    const EngineRun run = folder.run(input);
    EXPECT_EQ(run.exit_code, 0) << input;
    EXPECT_FALSE(run.timed_out) << input;
    EXPECT_EQ(run.err, "") << input;
  }
  // The last line, without a line end, still runs before the end of input counts as "quit".
  EXPECT_THAT(folder.run("isready").out, HasSubstr("readyok\n"));
  // Lines after "quit" are never read.
  EXPECT_THAT(folder.run("quit\nisready\n").out, Not(HasSubstr("readyok")));
}

TEST(CommandLoop, CommandWordsAreExactAndOtherWordsNameOptions) {
  const EngineFolder folder;
  const EngineRun run = folder.run(
      "Quit\n"
      "\n"
      "   \n"
      "Threads 2\n"
      "threads = 3\n"
      "MultiPV 5 6\n"
      "Nothing\n"
      "getoption multipv\n"
      "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, HasSubstr("No such option: Quit\n"));
  EXPECT_THAT(run.out, HasSubstr("Options[Threads] = 2\n"));
  EXPECT_THAT(run.out, HasSubstr("Options[Threads] = 3\n"));
  // Only one word is the value.
  EXPECT_THAT(run.out, HasSubstr("Options[MultiPV] = 5\n"));
  EXPECT_THAT(run.out, HasSubstr("Options[MultiPV]               = 5\n\n"));
  EXPECT_THAT(run.out, HasSubstr("No such option: Nothing\n"));
}

TEST(CommandLoop, CommandFilesRunBeforeTheInput) {
  const EngineFolder folder;
  folder.write("cmds.txt", "getoption USI_Hash\n\nf more\nUSI_Hash 64\n");
  folder.write("more.txt", "getoption USI_Hash\r\nquit\r\n");
  // Run from another folder: the command files are the program folder's.
  const EngineFolder elsewhere;
  const EngineRun run = folder.run("f cmds\nUSI_Hash 8\nf cmds\nf missing\n",
                                   testing::working_in(elsewhere.path()));
  EXPECT_EQ(run.exit_code, 0);
  // cmds.txt runs before the next input line; the "f more" inside it appends behind cmds.txt's own lines,
  // and the "quit" in more.txt ends the program before the rest of the input is read.
  EXPECT_EQ(run.out,
            "USI Commands from File = cmds.txt\n"
            "Options[USI_Hash]              = 1024\n\n"
            "USI Commands from File = more.txt\n"
            "Options[USI_Hash] = 64\n"
            "Options[USI_Hash]              = 64\n\n");

  const EngineRun missing = folder.run("f missing\nf\nquit\n");
  EXPECT_EQ(missing.out, "USI Commands from File = missing.txt\nError : File Not Found.\n");
}

TEST(CommandLoop, StartupTextComesFromTheProgramFolder) {
  const EngineFolder folder;
  const EngineFolder elsewhere;
  folder.write("startup_info.txt", "first\r\n\nthird");
  elsewhere.write("startup_info.txt", "the working directory's\n");
  const EngineRun run = folder.run("Quit\n", testing::working_in(elsewhere.path()));
  EXPECT_EQ(run.out, "first\n\nthird\nNo such option: Quit\n");
  // Started by a relative path and with extra arguments, it finds the same folder.
  RunOptions relative_start;
  relative_start.arguments = {"usi", "quit"};
  relative_start.argument0 = "./TavumEngine";
  const EngineRun relative = folder.run("quit\n", relative_start);
  EXPECT_EQ(relative.out, "first\n\nthird\n");
  EXPECT_EQ(relative.exit_code, 0);
}

TEST(CommandLoop, WithoutStartupTextTheFirstOutputAnswersTheFirstCommand) {
  const EngineFolder folder;
  EXPECT_EQ(folder.run("Quit\n").out, "No such option: Quit\n");
}

TEST(CommandLoop, IsreadyReadsTheOptionFilesFirst) {
  const EngineFolder folder;
  // The first "isready" also loads the network (the folder's eval/nn.bin, kept private in the tests).
  const std::string network_loaded =
      "info string loading eval file (wide) : eval/nn.bin [ok]\n"
      "info string NNUE shared memory: fallback to local memory\n";
  EXPECT_EQ(without_keep_alive(folder.run("isready\nquit\n").out), network_loaded +
                                                 "info string USI_Hash : Start clearing with 4 threads , size =  1024[MB]\n"
                                                 "info string USI_Hash : Finish clearing.\n" +
                                                 folder.missing_book() + "readyok\n");

  folder.write("engine_options.txt", "USI_Hash = 256\nFV_SCALE 20\n");
  folder.write("eval/eval_options.txt", "FV_SCALE 24\nMultiPV 3\n");
  const EngineRun run = folder.run("setoption name MultiPV value 2\nisready\nsetoption name USI_Hash value 64\n"
                                   "getoption USI_Hash\ngetoption FV_SCALE\ngetoption MultiPV\nquit\n");
  // The answers of getoption end in empty lines of their own: only what comes before them is filtered.
  const size_t answers = run.out.find("Options[");
  ASSERT_NE(answers, std::string::npos) << run.out;
  EXPECT_EQ(without_keep_alive(run.out.substr(0, answers)) + run.out.substr(answers),
            "info string read engine options, path = engine_options.txt\n"
            "info string engine option override. name = USI_Hash , value = 256\n"
            "info string engine option override. name = FV_SCALE , value = 20\n"
            "info string read engine options, path = eval/eval_options.txt\n"
            "info string engine option override. name = FV_SCALE , value = 24\n"
            "info string engine option override. name = MultiPV , value = 3\n" +
                network_loaded +
                "info string USI_Hash : Start clearing with 4 threads , size =  256[MB]\n"
                "info string USI_Hash : Finish clearing.\n" +
                folder.missing_book() +
            "readyok\n"
            "Options[USI_Hash]              = 256\n\n"
            "Options[FV_SCALE]              = 20\n\n"
            "Options[MultiPV]               = 3\n\n");
}

TEST(CommandLoop, TheBookToolsRunOnTheLoopsThread) {
  const EngineFolder folder;
  const EngineRun run = folder.run(
      "setoption name Threads value 1\nsetoption name USI_Hash value 16\nmakebook x\nfilter_quiet\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, HasSubstr("readyok\nusage\n"));
  EXPECT_THAT(run.out, HasSubstr("\n{\"error\":\"in/out count mismatch\",\"n_in\":0,\"n_out\":0}\n"));
}

TEST(CommandLoop, IsreadyKeepsThePositionSetBeforeIt) {
  const EngineFolder folder;
  const EngineRun run = folder.run("position sfen 8k/9/7G1/9/9/9/9/9/K8 b G 1\nisready\nd\nquit\n");
  EXPECT_THAT(run.out, HasSubstr("8k/9/7G1/9/9/9/9/9/K8 b G 1"));
}

}  // namespace front_end_test
}  // namespace
}  // namespace engine
