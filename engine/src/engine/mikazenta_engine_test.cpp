// Threads, the transposition table, the NUMA policy and the diagnostics, driven through the program.
#include "engine/mikazenta_engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.hpp"

namespace engine {
namespace {
namespace mikazenta_engine_test {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::EngineFolder;
using testing::EngineRun;
using testing::without_keep_alive;

// Each change of "Threads" answers with one line, with the singular for a count of 1. The output
// is compared whole, so setting "USI_Hash" must print nothing.
TEST(EngineThreads, ThreadsAnswerWithTheirCount) {
  const EngineFolder folder;
  const EngineRun run = folder.run(
      "setoption name USI_Hash value 1\n"
      "setoption name Threads value 3\n"
      "setoption name Threads value 1\n"
      "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "info string Using 3 threads\ninfo string Using 1 thread\n");
}

// Every "isready" clears the table again, while the network and the missing book are reported by
// the first one only. After the two option changes the third clears 2 MB with 2 threads, so both
// new values must have reached the table.
TEST(EngineThreads, IsreadyClearsTheTableWithEveryThread) {
  const EngineFolder folder;
  const EngineRun run = folder.run(
      "setoption name USI_Hash value 16\n"
      "setoption name Threads value 3\n"
      "isready\n"
      "isready\n"
      "setoption name USI_Hash value 2\n"
      "setoption name Threads value 2\n"
      "isready\n"
      "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string ready_with_three =
      "info string USI_Hash : Start clearing with 3 threads , size =  16[MB]\n"
      "info string USI_Hash : Finish clearing.\n";
  // The first "isready" also loads the network.
  const std::string network_loaded =
      "info string loading eval file (wide) : eval/nn.bin [ok]\n"
      "info string NNUE shared memory: fallback to local memory\n";
  // The keep-alive thread runs beside the network load, so its output is filtered out before this
  // exact comparison. "isready" rebuilds the threads too, but the "Using" line comes only from the
  // option change.
  EXPECT_EQ(without_keep_alive(run.out),
            "info string Using 3 threads\n" + network_loaded + ready_with_three + folder.missing_book() +
                "readyok\n" + ready_with_three + "readyok\n"
                "info string Using 2 threads\n"
                "info string USI_Hash : Start clearing with 2 threads , size =  2[MB]\n"
                "info string USI_Hash : Finish clearing.\n"
                "readyok\n");
  EXPECT_EQ(run.err, "");
}

// Each policy is wrong in its own way: a processor listed twice, a backward range that lists
// nothing, a range that runs past the machine, and a single number too large for a signed 32-bit
// integer (4000000000 is above 2147483647). After all four the engine must still answer "isready"
// with its 2 threads.
TEST(EngineThreads, AMistypedNumaPolicyNeverEndsTheEngine) {
  const EngineFolder folder;
  const EngineRun run = folder.run(
      "setoption name USI_Hash value 1\n"
      "setoption name Threads value 2\n"
      "setoption name NumaPolicy value 0,0\n"
      "setoption name NumaPolicy value 99999-0\n"
      "setoption name NumaPolicy value 0-4000000000\n"
      "setoption name NumaPolicy value 4000000000\n"
      "isready\n"
      "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  // The range 0-4000000000 names over four billion numbers. It has to be refused by its bounds,
  // since walking through it could use up the time limit.
  EXPECT_FALSE(run.timed_out);
  EXPECT_THAT(run.out, HasSubstr("info string Error! : NumaPolicy refused, value = `0,0` : CPU 0 is listed twice\n"
                                 "info string Available processors: "));
  EXPECT_THAT(run.out, HasSubstr("info string Error! : NumaPolicy refused, value = `99999-0` : no CPU is listed\n"));
  EXPECT_THAT(run.out, HasSubstr("value = `0-4000000000` : the range 0-4000000000 goes beyond the processors"));
  EXPECT_THAT(run.out, HasSubstr("value = `4000000000` : CPU 4000000000 is not a processor of this machine"));
  EXPECT_THAT(run.out, HasSubstr("info string USI_Hash : Start clearing with 2 threads , size =  1[MB]\n"));
  EXPECT_THAT(run.out, HasSubstr("readyok\n"));
}

// With "none" no thread is bound, so the answer gives the thread count without any binding text.
// The newline before the second "info string" checks that both lines of the answer carry the
// prefix.
TEST(EngineThreads, NumaPolicyNoneAnswersWithTheProcessors) {
  const EngineFolder folder;
  const EngineRun run = folder.run("setoption name Threads value 2\nsetoption name NumaPolicy value none\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, HasSubstr("info string Available processors: 0"));
  EXPECT_THAT(run.out, HasSubstr("\ninfo string Using 2 threads\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("binding")));
}

// A refusal the engine cannot go on from is shown on standard output first, where a GUI reads, as an
// "info string Error! : " line; standard error and the exit code stay as they were.
TEST(EngineDiagnostics, FatalRefusalsComeFirstAsAnInfoStringLine) {
  const EngineFolder folder;
  // One refusal: the commands that cause it, sent after "Threads" is set to 1, and the text it
  // must show.
  struct Row {
    std::string input;
    std::string text;        // the refusal's own text
    bool on_stderr = true;   // where the refusal's own line goes: standard error, else standard output
  };
  const std::string log = "/nonexistent-folder-of-the-refusal-test/io.txt";
  // 33554432 is the largest value "USI_Hash" accepts. It passes the range check and fails only
  // when the memory is requested, since 33554432 MB is 32 TB. The second row names a folder that
  // does not exist, and the third an evaluation folder without a network.
  const std::vector<Row> rows = {
      {"setoption name USI_Hash value 33554432\nisready\n", "Failed to allocate 33554432MB for transposition table."},
      {"setoption name DebugLogFile value " + log + "\n", "Unable to open debug log file " + log},
      {"setoption name EvalDir value missing\nisready\n", "Error! : failed to read nn.bin : FileNotFound", false},
  };
  for (const Row& row : rows) {
    const EngineRun run = folder.run("setoption name Threads value 1\n" + row.input + "quit\n");
    EXPECT_EQ(run.exit_code, 1) << row.input;
    // A text that already begins with "Error! : " gets only "info string " in front, so that the
    // word is not doubled; the others get both parts.
    const std::string shown = "info string " + (row.text.starts_with("Error! : ") ? row.text : "Error! : " + row.text);
    EXPECT_THAT(run.out, HasSubstr(shown + "\n")) << row.input;
    // When the refusal's own line goes to standard output too, the search starts behind the "info
    // string" line. Otherwise that line, which contains the same text, would satisfy the check by
    // itself.
    EXPECT_THAT(row.on_stderr ? run.err : run.out.substr(run.out.find(shown) + shown.size()), HasSubstr(row.text + "\n"))
        << row.input;
    EXPECT_THAT(run.out, Not(HasSubstr("readyok"))) << row.input;
  }
}

// The default book of an install that has none is said missing once, not at every "isready"; a book
// named afterwards that is missing too is said once again.
TEST(EngineDiagnostics, AMissingBookIsSaidOnce) {
  const EngineFolder folder;
  const EngineRun run = folder.run("setoption name Threads value 1\nsetoption name USI_Hash value 1\n"
                                   "isready\nisready\nisready\nsetoption name BookFile value user_book1.db\n"
                                   "isready\nisready\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  const auto count = [&](const std::string& part) {
    size_t n = 0;
    // The search goes on one character after each hit; find returns npos when nothing is left,
    // which ends the loop.
    for (size_t at = run.out.find(part); at != std::string::npos; at = run.out.find(part, at + 1)) ++n;
    return n;
  };
  // Three "isready" run with the default book and two with user_book1.db. Each missing book is
  // named once, while "readyok" still comes five times.
  EXPECT_EQ(count(folder.missing_book()), 1u) << run.out;
  EXPECT_EQ(count("can't read file : " + (folder.path() / "book" / "user_book1.db").string() + "\n"), 1u) << run.out;
  EXPECT_EQ(count("readyok\n"), 5u);
}

// The start and the end of the output are pinned, which also fixes the order of the two reports.
// Between them only labels and fixed settings are checked, because the compiler's own values
// differ from build to build.
TEST(EngineDiagnostics, CompilerAndConfig) {
  const EngineFolder folder;
  const EngineRun run = folder.run("compiler\nconfig\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.out, ::testing::StartsWith("\nCompiled by "));
  EXPECT_THAT(run.out, HasSubstr("\nCompilation architecture   : "));
  EXPECT_THAT(run.out, HasSubstr("\nCompiler __VERSION__ macro : "));
  EXPECT_THAT(run.out, HasSubstr("\n\n\nconfigured by config\nEVAL                 : halfkp_768x2_16_32\n"));
  EXPECT_THAT(run.out, ::testing::EndsWith("USE_MATE_DFPN        : true\n"));
}

// In the log ">> " marks a line read and "<< " a line written. The thread count's answer therefore
// appears on standard output but no longer in the file, and the empty line after the option's
// value is logged as a bare "<< ".
TEST(EngineDiagnostics, LogCopiesBothDirectionsIntoIoLog) {
  const EngineFolder folder;
  const EngineRun run = folder.run("log\nsetoption name Threads value 2\nlog\ngetoption Threads\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // The second "log" started the file again: only what came after it is left.
  EXPECT_EQ(folder.read("io_log.txt"),
            ">> getoption Threads\n<< Options[Threads]               = 2\n<< \n>> quit\n");
  EXPECT_THAT(run.out, HasSubstr("info string Using 2 threads\n"));
}

}  // namespace mikazenta_engine_test
}  // namespace
}  // namespace engine
