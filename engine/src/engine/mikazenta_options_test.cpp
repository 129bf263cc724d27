#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/mikazenta_engine.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;

// The program's engine with its whole option list, and the output of what a test does to it.
struct EngineWithOptions {
  EngineWithOptions() {
    engine.add_options();
    add_evaluation_options(engine);
    engine.get_options().set_info_listener([this](const std::optional<std::string>& m) {
      if (m) messages.push_back(*m);
    });
  }
  void set(std::string_view name, std::string_view value) {
    ::testing::internal::CaptureStdout();
    engine.get_options()[name] = value;
    printed += ::testing::internal::GetCapturedStdout();
  }

  MikazentaEngine engine;
  std::vector<std::string> messages;
  std::string printed;
};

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
  const int64_t max_threads = std::max<int64_t>(4 * static_cast<int64_t>(logical_processor_count()), 1024);
  EXPECT_EQ(e.engine.get_options()["Threads"].max(), max_threads);
}

TEST(EngineOptions, SearchSettingsFollowTheirOptions) {
  EngineWithOptions e;
  const TimeManager& tm = e.engine.time_manager;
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
  EXPECT_EQ(e.printed.find("info string Error! : combo value not found, value = `Foo`"), 0u);
}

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
  e.set("USI_Hash", "33554432");
  e.set("Threads", "2");
  e.set("NumaPolicy", "Auto");
  e.set("DebugLogFile", "io.txt");
  e.set("EvalDir", "/opt/eval");
  e.set("FV_SCALE", "20");
  EXPECT_THAT(e.engine.deferred_calls(),
              ElementsAre("set_tt_size 33554432", "resize_threads 2", "set_tt_size 33554432",
                          "set_numa_config_from_option Auto", "resize_threads 2", "set_tt_size 33554432",
                          "debug_log_start io.txt", "eval_dir_changed /opt/eval", "fv_scale 20"));
  // "Threads" answers with the binding text, "NumaPolicy" with the processors and the binding.
  EXPECT_THAT(e.messages, ElementsAre("Using 0 thread", "\nUsing 0 thread"));
}

TEST(EngineOptions, PonderFlags) {
  EngineWithOptions e;
  e.set("USI_Ponder", "true");
  e.set("Stochastic_Ponder", "true");
  EXPECT_TRUE(option_is_on(e.engine.get_options(), "Stochastic_Ponder"));
  e.engine.set_pondering(true);
  EXPECT_TRUE(e.engine.time_manager.pondering.load());
  e.engine.set_pondering(false);
  EXPECT_FALSE(e.engine.time_manager.pondering.load());
  EXPECT_GT(e.engine.time_manager.ponderhit_time, 0);
}

}  // namespace
}  // namespace engine
