/*
 * Checks the engine's option table inside the test process: the order of the list, which values
 * are taken or refused, and what the hooks change. Each test builds a fixture that registers the
 * engine's options and then the evaluation's, as the program does. Two kinds of answer are kept
 * apart: the listener gathers messages handed to it, and captured standard output holds lines
 * printed directly, such as the refusal of an unlisted value. The effects are read straight from
 * the time manager, the threads, the transposition table and the evaluator.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/mikazenta_engine.hpp"
#include "nnue/eval_file.hpp"
#include "nnue/nnue_evaluate.hpp"
#include "numa/cpu_list.hpp"
#include "temp_folder.hpp"
#include "util/process.hpp"

namespace engine {
namespace {
namespace mikazenta_options_test {

using ::testing::ElementsAre;

// The program's engine, with a look at its table.
struct TestEngine : MikazentaEngine {
  // Const, so that a test can look at the table but change it only through an option.
  const TranspositionTable& table() const { return tt; }
};

// The program's engine with its whole option list, and the output of what a test does to it.
struct EngineWithOptions {
  // The evaluation's rows must follow the engine's own to give the program's order. The listener
  // captures this, so a fixture has to stay where it was built: in a copy the lambda would still
  // write to the old object.
  EngineWithOptions() {
    engine.add_options();
    add_evaluation_options(engine);
    engine.get_options().set_info_listener([this](const std::optional<std::string>& m) {
      // An empty optional means the option had nothing to say; dropping it lets tests compare the
      // exact list of messages.
      if (m) messages.push_back(*m);
    });
  }
  // The assignment runs the option's check and its hook. Capturing around this one step keeps
  // other output out, and the text of several calls adds up in printed.
  void set(std::string_view name, std::string_view value) {
    ::testing::internal::CaptureStdout();
    engine.get_options()[name] = value;
    printed += ::testing::internal::GetCapturedStdout();
  }

  TestEngine engine;
  std::vector<std::string> messages;
  std::string printed;
};

// The list follows the order of the add calls, not the alphabet: the common engine's seven rows up
// to "DebugLogFile", then the derived engine's from "USI_Hash" on, and the evaluation's four at
// the end. Moving an add call changes what "usi" shows and fails here.
TEST(EngineOptions, TheListInRegistrationOrder) {
  EngineWithOptions e;
  std::vector<std::string> names;
  for (const auto& [name, option] : e.engine.get_options().in_registration_order())
    names.push_back(*name);
  const std::vector<std::string> expected = {
      "Threads",         "NumaPolicy",         "USI_Ponder",         "Stochastic_Ponder",
      "DepthLimit",      "NodesLimit",         "DebugLogFile",       "USI_Hash",
      "MultiPV",         "DrawValueBlack",     "DrawValueWhite",     "ResignValue",
      "MaxMovesToDraw",  "PvInterval",         "ConsiderationMode",  "OutputFailLHPV",
      "GenerateAllLegalMoves", "EnteringKingRule", "NetworkDelay",   "NetworkDelay2",
      "MinimumThinkingTime", "SlowMover",      "RoundUpToFullSecond", "USI_OwnBook",
      "NarrowBook",      "BookMoves",          "BookIgnoreRate",     "BookFile",
      "BookDir",         "BookEvalDiff",       "BookEvalBlackLimit", "BookEvalWhiteLimit",
      "BookDepthLimit",  "BookOnTheFly",       "ConsiderBookMoveCount", "BookPvMoves",
      "IgnoreBookPly",   "FlippedBook",        "EvalDir",            "FV_SCALE",
      "GTAIL_T",         "GTAIL_GAIN"};
  EXPECT_EQ(names, expected);
  // Four threads per logical processor, but no less than 1024: 8 processors give 32 and so 1024,
  // while 512 give 2048.
  const int64_t max_threads = std::max<int64_t>(4 * static_cast<int64_t>(logical_processor_count()), 1024);
  EXPECT_EQ(e.engine.get_options()["Threads"].max(), max_threads);
}

TEST(EngineOptions, SearchSettingsFollowTheirOptions) {
  EngineWithOptions e;
  const TimeManager& tm = e.engine.time_manager;
  // Before anything is set, the time manager already agrees with the option defaults: a
  // "MaxMovesToDraw" of 0 stands for 100000, and "CSARule27" for the 27-point rule.
  EXPECT_EQ(tm.max_moves_to_draw, 100000);
  EXPECT_EQ(tm.entering_king_rule, EKR_27_POINT);
  e.set("MaxMovesToDraw", "256");
  EXPECT_EQ(tm.max_moves_to_draw, 256);
  e.set("MaxMovesToDraw", "0");
  EXPECT_EQ(tm.max_moves_to_draw, 100000);
  e.set("PvInterval", "1500");
  EXPECT_EQ(tm.pv_interval, 1500);
  e.set("ConsiderationMode", "true");
  EXPECT_TRUE(tm.consideration_mode);
  e.set("OutputFailLHPV", "false");
  EXPECT_FALSE(tm.output_fail_lh_pv);
  e.set("GenerateAllLegalMoves", "true");
  EXPECT_TRUE(tm.generate_all_legal_moves);
  e.set("EnteringKingRule", "TryRule");
  EXPECT_EQ(tm.entering_king_rule, EKR_TRY_RULE);
  // Another letter case reaches the rule too: the table stores the list's spelling.
  e.set("EnteringKingRule", "csarule24h");
  EXPECT_EQ(tm.entering_king_rule, EKR_24_POINT_H);
  EXPECT_EQ(e.engine.get_options()["EnteringKingRule"].text(), "CSARule24H");
  e.set("EnteringKingRule", "Foo");
  EXPECT_EQ(tm.entering_king_rule, EKR_24_POINT_H);
  // Position 0 means the refusal is the first thing printed, so none of the accepted values above
  // wrote a line.
  EXPECT_EQ(e.printed.find("info string Error! : combo value not found, value = `Foo`"), 0u);
}

// A refused name leaves the earlier choice in place. Only the beginning of the refusal is
// compared, so the rest of the list of books may change without breaking the test.
TEST(EngineOptions, BookFileAcceptsOnlyItsList) {
  EngineWithOptions e;
  e.set("BookFile", "book.bin");
  EXPECT_EQ(e.engine.get_options()["BookFile"].text(), "book.bin");
  e.set("BookFile", "other.db");
  EXPECT_EQ(e.engine.get_options()["BookFile"].text(), "book.bin");
  EXPECT_EQ(e.printed.find("info string Error! : combo value not found, value = `other.db`, values = "
                           "standard_book.db var no_book var standard_book.db"),
            0u);
}

TEST(EngineOptions, HooksReachTheirTargets) {
  EngineWithOptions e;
  e.set("USI_Hash", "2");  // the table is allocated at once
  // One megabyte holds 32768 clusters of 32 bytes, so 2 MB give 65536.
  EXPECT_EQ(e.engine.table().cluster_count(), 2u * 32768);
  e.set("Threads", "2");
  EXPECT_EQ(e.engine.get_threads().size(), 2u);
  e.set("NumaPolicy", "none");
  // A new policy rebuilds the binding but must keep the thread count.
  EXPECT_EQ(e.engine.get_threads().size(), 2u);
  e.set("EvalDir", "/opt/eval");
  e.set("FV_SCALE", "20");
  e.set("GTAIL_T", "500");
  e.set("GTAIL_GAIN", "150");
  // The evaluation's rows reach the loader and the evaluation parameters.
  const Evaluator& evaluator = e.engine.evaluator;
  EXPECT_EQ(evaluator.loader().last_eval_dir(), "/opt/eval");
  // Setting "EvalDir" only notes the folder; the network itself is loaded by "isready".
  EXPECT_FALSE(evaluator.loader().loaded());
  EXPECT_EQ(evaluator.parameter(EvaluationParameter::FvScale), 20);
  EXPECT_EQ(evaluator.parameter(EvaluationParameter::GtailT), 500);
  EXPECT_EQ(evaluator.parameter(EvaluationParameter::GtailGain), 150);
  e.set("FV_SCALE", "0");  // outside the range: refused, the parameter keeps its value
  EXPECT_EQ(evaluator.parameter(EvaluationParameter::FvScale), 20);
  // "Threads" answers with the binding text, "NumaPolicy" with the processors and the binding.
  const std::string processors = "Available processors: 0-" + std::to_string(logical_processor_count() - 1);
  // The other options set here add no message, and the refused "FV_SCALE" prints nothing either,
  // unlike a refused combo value.
  EXPECT_THAT(e.messages, ElementsAre("Using 2 threads", processors + "\nUsing 2 threads"));
  EXPECT_EQ(e.printed, "");
}

// A refused policy must leave the processor configuration and the 3 threads as they were, and its
// message must give the reason followed by the configuration still in force.
TEST(EngineOptions, AMistypedNumaPolicyKeepsTheConfiguration) {
  EngineWithOptions e;
  e.set("Threads", "3");
  const std::string before = e.engine.numa_config_text();
  // The reasons quote the processors the system has online, while before holds the engine's own
  // configuration; the two texts come from different sources.
  const std::string machine = cpu_runs_text(read_system_topology().online_cpus);
  // The last range ends at 2 to the power of 64 minus 1, the largest unsigned 64-bit number, where
  // adding one would wrap to 0.
  const struct {
    std::string policy, reason;
  } cases[] = {
      {"Auto", "'Auto' is not a CPU number"},
      {"0,0", "CPU 0 is listed twice"},
      {":", "no CPU is listed"},
      {"0:100000", "CPU 100000 is not a processor of this machine (this machine has " + machine + ")"},
      {"0-18446744073709551615",
       "the range 0-18446744073709551615 goes beyond the processors of this machine (this machine has " + machine +
           ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    // Drops the answer to "Threads" and those of earlier cases, so that exactly one message is
    // expected for each policy.
    e.messages.clear();
    e.set("NumaPolicy", c.policy);
    EXPECT_THAT(e.messages, ElementsAre("Error! : NumaPolicy refused, value = `" + c.policy + "` : " + c.reason +
                                        "\nAvailable processors: " + before + "\nUsing 3 threads"));
    EXPECT_EQ(e.engine.numa_config_text(), before);
    EXPECT_EQ(e.engine.get_threads().size(), 3u);
  }
  e.messages.clear();
  // Takes a processor this thread may run on, since a fixed number such as 0 may be closed to the
  // process.
  const std::string cpu = std::to_string(*calling_thread_cpus().begin());
  e.set("NumaPolicy", cpu);  // a good one afterwards is taken
  EXPECT_EQ(e.engine.numa_config_text(), cpu);
  EXPECT_EQ(e.engine.thread_binding_text(), "3/1");
  EXPECT_THAT(e.messages, ElementsAre("Available processors: " + cpu +
                                      "\nUsing 3 threads with NUMA node thread binding: 3/1"));
}

TEST(EngineOptions, DebugLogFileStartsAndStopsTheLog) {
  const testing::TempFolder folder;
  const std::string file = (folder.path() / "io.txt").string();
  EngineWithOptions e;
  ::testing::internal::CaptureStdout();
  // Assigned directly, because set opens a capture of its own and GoogleTest allows only one at a
  // time.
  e.engine.get_options()["DebugLogFile"] = file;
  write_line("logged");
  // This value ends the log in capitals too; the next line then reaches standard output alone.
  e.engine.get_options()["DebugLogFile"] = "FALSE";
  write_line("not logged");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "logged\nnot logged\n");
  EXPECT_EQ(folder.read("io.txt"), "<< logged\n");
}

TEST(EngineOptions, PonderFlags) {
  EngineWithOptions e;
  e.set("USI_Ponder", "true");
  e.set("Stochastic_Ponder", "true");
  EXPECT_TRUE(option_is_on(e.engine.get_options(), "Stochastic_Ponder"));
  e.engine.set_pondering(true);
  EXPECT_TRUE(e.engine.time_manager.ponder.load());
  e.engine.set_pondering(false);
  EXPECT_FALSE(e.engine.time_manager.ponder.load());
  // Both calls store the clock's time, whether pondering is switched on or off.
  EXPECT_GT(e.engine.time_manager.ponderhit_time.load(), 0);
}

}  // namespace mikazenta_options_test
}  // namespace
}  // namespace engine
