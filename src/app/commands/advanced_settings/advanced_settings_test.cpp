// The advanced settings commands through the dispatcher: the threshold and constant rules, the log
// line, the file and the event; the refusals; the log level in force for every module afterwards.
#include "src/app/commands/advanced_settings/advanced_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace advanced_settings_test {

using state::advanced_settings::AdvancedSettings;
using state::advanced_settings::AppLogLevel;

// Runs commands through the fixture's dispatcher and looks at their effects: the record in memory,
// the stored file, the events and the log.
class AdvancedCommands : public testing::SettingsCommandsFixture {
 protected:
  AdvancedSettings advanced_now() { return read_part(state_->advanced_settings); }
  // Keeps only the records of this family's module, so lines logged by the saving or by other
  // parts do not disturb the comparison. Each comes out as the level label, a space and the
  // message.
  static std::vector<std::string> advanced_lines(const log::ScopedLogCapture& capture) {
    std::vector<std::string> lines;
    for (const log::Record& record : capture.records()) {
      if (record.target != advanced_settings::kAdvancedCommandsModule) continue;
      lines.push_back(std::string(log::level_label(record.level)) + " " + record.message);
    }
    return lines;
  }
};

// Only the thresholds differ from the defaults, so comparing the whole record also shows that no
// other field moved.
AdvancedSettings with_thresholds(std::int32_t even, std::int32_t advantage, std::int32_t superior) {
  AdvancedSettings settings;
  settings.threshold_even = even;
  settings.threshold_advantage = advantage;
  settings.threshold_superior = superior;
  return settings;
}

AdvancedSettings with_constant(double constant) {
  AdvancedSettings settings;
  settings.win_rate_constant = constant;
  return settings;
}

// Each row is one command run on a fresh state, with the line it must log and the whole record it
// must leave.
TEST_F(AdvancedCommands, SettersKeepTheirRulesLogAtInfoSaveAndAnnounce) {
  // stored is compared twice, with the record in memory and with the file's content.
  struct Row {
    std::string command;
    std::string arguments;
    std::string line;
    AdvancedSettings stored;
  };
  const auto thresholds = [](std::string_view values) {
    return "Command: set_evaluation_thresholds - " + std::string(values);
  };
  AdvancedSettings shown;
  shown.advanced_mode = true;
  // Rows that break a rule expect the default record but still log the values as asked: 300, 1500,
  // 800 is logged in that order and then left out. The smallest accepted thresholds are 1, 2, 3,
  // since even has to be above 0. For the constant, 0.0 and -600 are left out while 0.001 is kept.
  // The log writes whole numbers without a fraction, so 0.0 shows as 0.
  const std::vector<Row> rows = {
      {"set_evaluation_thresholds", R"({"even":400,"advantage":900,"superior":2000})",
       thresholds("even: 400, advantage: 900, superior: 2000"), with_thresholds(400, 900, 2000)},
      {"set_evaluation_thresholds", R"({"even":1,"advantage":2,"superior":3})",
       thresholds("even: 1, advantage: 2, superior: 3"), with_thresholds(1, 2, 3)},
      {"set_evaluation_thresholds", R"({"even":0,"advantage":800,"superior":1500})",
       thresholds("even: 0, advantage: 800, superior: 1500"), AdvancedSettings{}},
      {"set_evaluation_thresholds", R"({"even":-1,"advantage":800,"superior":1500})",
       thresholds("even: -1, advantage: 800, superior: 1500"), AdvancedSettings{}},
      {"set_evaluation_thresholds", R"({"even":800,"advantage":800,"superior":1500})",
       thresholds("even: 800, advantage: 800, superior: 1500"), AdvancedSettings{}},
      {"set_evaluation_thresholds", R"({"even":300,"advantage":1500,"superior":800})",
       thresholds("even: 300, advantage: 1500, superior: 800"), AdvancedSettings{}},
      {"set_evaluation_thresholds", R"({"even":900,"advantage":800,"superior":1500})",
       thresholds("even: 900, advantage: 800, superior: 1500"), AdvancedSettings{}},
      {"set_win_rate_constant", R"({"value":0.0})", "Command: set_win_rate_constant - value: 0",
       AdvancedSettings{}},
      {"set_win_rate_constant", R"({"value":-600})", "Command: set_win_rate_constant - value: -600",
       AdvancedSettings{}},
      {"set_win_rate_constant", R"({"value":0.001})", "Command: set_win_rate_constant - value: 0.001",
       with_constant(0.001)},
      {"set_win_rate_constant", R"({"value":800})", "Command: set_win_rate_constant - value: 800",
       with_constant(800.0)},
      {"set_advanced_mode", R"({"enabled":true})", "Command: set_advanced_mode - enabled: true", shown},
      {"reset_evaluation_thresholds", "{}", "Command: reset_evaluation_thresholds", AdvancedSettings{}},
      {"reset_win_rate_constant", "{}", "Command: reset_win_rate_constant", AdvancedSettings{}},
  };
  for (const Row& row : rows) {
    // Removing the file before the state is rebuilt makes each row start from the defaults and not
    // from what the row before it saved.
    std::filesystem::remove(folder() / store::kAdvancedSettingsStore.file_name);
    rebuild_state();
    // Both watchers are created after the rebuild, so they see the effects of the one call below.
    testing::ReplacedFiles replaced(folder());
    log::ScopedLogCapture capture;
    // A rule that was not met is no error: the answer is null in each row.
    EXPECT_EQ(call(row.command, row.arguments), Answer::resolved("null")) << row.arguments;
    EXPECT_EQ(advanced_now(), row.stored) << row.arguments;
    EXPECT_EQ(advanced_lines(capture), std::vector<std::string>{"INFO " + row.line});
    EXPECT_EQ(stored(store::kAdvancedSettingsStore), value_of(row.stored)) << row.arguments;
    // The file is replaced exactly once per call, also when the values were left out and the
    // record did not change.
    EXPECT_EQ(replaced.take(), (std::map<std::string, int>{{"advanced_settings.json", 1}}));
    EXPECT_EQ(take_updates(), (std::vector<std::vector<std::string>>{{"AdvancedSettings"}}));
  }
}

// Changes all the fields that a reset could touch by mistake, then resets one group at a time and
// compares the whole record.
TEST_F(AdvancedCommands, ResetsPutBackOnlyTheirOwnFields) {
  EXPECT_EQ(call("set_evaluation_thresholds", R"({"even":400,"advantage":900,"superior":2000})").ok, true);
  EXPECT_EQ(call("set_win_rate_constant", R"({"value":700.5})").ok, true);
  EXPECT_EQ(call("set_log_level", R"({"level":"Debug"})").ok, true);
  EXPECT_EQ(call("reset_evaluation_thresholds").ok, true);
  // The thresholds are back at their defaults, while the constant 700.5 and the Debug level stay.
  AdvancedSettings expected = with_constant(700.5);
  expected.log_level = AppLogLevel::Debug;
  EXPECT_EQ(advanced_now(), expected);
  // The thresholds are set again so that the second reset has something to spare; afterwards only
  // the constant is back at its default.
  EXPECT_EQ(call("set_evaluation_thresholds", R"({"even":400,"advantage":900,"superior":2000})").ok, true);
  EXPECT_EQ(call("reset_win_rate_constant").ok, true);
  expected = with_thresholds(400, 900, 2000);
  expected.log_level = AppLogLevel::Debug;
  EXPECT_EQ(advanced_now(), expected);
}

// These calls fail while their arguments are decoded, so no body runs and none of its effects may
// show.
TEST_F(AdvancedCommands, RefusedArgumentsChangeNothing) {
  // Decoding is strict about types: 300.0 is not an integer, "300" and "true" are strings, and
  // 2147483648 is one more than a 32-bit signed integer holds. Level names are matched with their
  // case, so both warn and WARN are refused.
  const std::pair<std::string, std::string> rows[] = {
      {"set_evaluation_thresholds", R"({"even":300.0,"advantage":800,"superior":1500})"},
      {"set_evaluation_thresholds", R"({"even":"300","advantage":800,"superior":1500})"},
      {"set_evaluation_thresholds", R"({"even":2147483648,"advantage":800,"superior":1500})"},
      {"set_evaluation_thresholds", R"({"even":300,"advantage":800})"},
      {"set_log_level", R"({"level":"warn"})"},
      {"set_log_level", R"({"level":"WARN"})"},
      {"set_log_level", R"({"level":2})"},
      {"set_advanced_mode", R"({"enabled":"true"})"},
      {"set_win_rate_constant", R"({"value":"600"})"},
  };
  // Created once outside the loop, so the check at the end covers all the rows together.
  testing::ReplacedFiles replaced(folder());
  for (const auto& [command, arguments] : rows) {
    log::ScopedLogCapture capture;
    const Answer answer = call(command, arguments);
    EXPECT_FALSE(answer.ok) << arguments;
    EXPECT_NE(answer.json.find("invalid args"), std::string::npos) << answer.json;
    // No record at all may appear, whatever the module: the command's own line is written by the
    // body, which was not reached.
    EXPECT_TRUE(capture.records().empty()) << arguments;
  }
  EXPECT_EQ(advanced_now(), AdvancedSettings{});
  // Info is the level of a default record, so this shows that none of the refused set_log_level
  // calls put another one in force.
  EXPECT_EQ(log::max_level(), log::LevelFilter::Info);
  EXPECT_TRUE(replaced.take().empty());
  EXPECT_TRUE(take_updates().empty());
}

// Order matters here: the command logs its Info line first and puts Warn in force afterwards, so
// its own line is the last Info line to be written.
TEST_F(AdvancedCommands, WarnWritesItsOwnLineAndThenInfoVanishesEverywhere) {
  testing::WrittenLog written(scratch() / "Tavum.log");
  EXPECT_EQ(call("set_log_level", R"({"level":"Warn"})"), Answer::resolved("null"));
  log::info("tavum_lib::shogi::kifu", "an Info line elsewhere");
  log::warn("tavum_lib::shogi::kifu", "a Warn line elsewhere");
  // Succeeds without leaving a line, because its Info message now falls below Warn. It also puts
  // the stored level in force again, which must still be Warn.
  EXPECT_EQ(call("set_advanced_mode", R"({"enabled":true})"), Answer::resolved("null"));
  EXPECT_EQ(written.lines(),
            (std::vector<std::string>{
                "[tavum_lib::app::commands::advanced_settings][INFO] Command: set_log_level - "
                "level: Warn",
                "[tavum_lib::shogi::kifu][WARN] a Warn line elsewhere"}));
  EXPECT_EQ(log::APP_LOG_LEVEL.load(), 2u);
  EXPECT_EQ(log::max_level(), log::LevelFilter::Warn);
  EXPECT_EQ(advanced_now().log_level, AppLogLevel::Warn);
}

// Turning the mode off must not fall back to Info: set_advanced_mode applies the stored level
// whichever way the mode goes.
TEST_F(AdvancedCommands, AdvancedModeOffKeepsTheStoredLevelInForce) {
  EXPECT_EQ(call("set_log_level", R"({"level":"Debug"})"), Answer::resolved("null"));
  // Opened after the level was set, so the line of that first command is not among those expected
  // below.
  testing::WrittenLog written(scratch() / "Tavum.log");
  EXPECT_EQ(call("set_advanced_mode", R"({"enabled":false})"), Answer::resolved("null"));
  log::debug("tavum_lib::app::state::file", "a Debug line");
  log::trace("tavum_lib::app::state::file", "a Trace line");
  // The Debug line is written and the Trace line is not, which places the level in force at
  // exactly Debug.
  EXPECT_EQ(written.lines(),
            (std::vector<std::string>{
                "[tavum_lib::app::commands::advanced_settings][INFO] Command: set_advanced_mode - "
                "enabled: false",
                "[tavum_lib::app::state::file][DEBUG] a Debug line"}));
  rebuild_state();  // the level comes back with the next start
  EXPECT_EQ(log::max_level(), log::LevelFilter::Debug);
}

// The change is made before the save, so a save that fails answers with an error but takes nothing
// back.
TEST_F(AdvancedCommands, AFailedSaveKeepsTheLevelInForceAndAnswersIo) {
  // With a regular file where the folder was, no settings file can be created inside it, so the
  // save is bound to fail.
  replace_folder_with_regular_file();
  EXPECT_EQ(call("set_log_level", R"({"level":"Trace"})"),
            Answer::rejected(R"({"Io":"「advanced_settings.json」を保存できませんでした"})"));
  // The event goes out despite the error, so that listeners learn of the record that is now in
  // memory.
  EXPECT_EQ(take_updates(), (std::vector<std::vector<std::string>>{{"AdvancedSettings"}}));
  EXPECT_EQ(log::max_level(), log::LevelFilter::Trace);
  log::ScopedLogCapture capture;
  // The getter answers from memory, so it shows Trace although the file was never written. The
  // JSON also fixes the order of the fields and the form 600.0 for the constant.
  EXPECT_EQ(
      call("get_advanced_settings"),
      Answer::resolved(R"({"advanced_mode":false,"log_level":"Trace","threshold_even":300,)"
                       R"("threshold_advantage":800,"threshold_superior":1500,"win_rate_constant":600.0})"));
  // The getter logs at Trace, unlike the setters, which log at Info.
  EXPECT_EQ(advanced_lines(capture), std::vector<std::string>{"TRACE Command: get_advanced_settings"});
}

}  // namespace advanced_settings_test
}  // namespace
}  // namespace tavum::app::commands
