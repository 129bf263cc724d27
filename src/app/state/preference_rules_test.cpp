// The preference bounds: values from a hand-edited file are held to the setters' rules at start
// with a Warn for each repair; a layout of the wrong length is refused; and which of the five
// levels pass, in every module, for each stored log level.
#include "src/app/state/preference_rules.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_log/startup.hpp"

namespace tavum::app::state {
namespace {
namespace preference_rules_test {

using advanced_settings::AdvancedSettings;
using advanced_settings::AppLogLevel;
using display_settings::DisplaySettings;

// Picks out the Warn records whose message names a .json file, in the order they were logged. The
// tests compare the whole list, so a missing repair, an extra one or a changed order each fails.
std::vector<std::string> warnings(const log::ScopedLogCapture& capture) {
  std::vector<std::string> lines;
  for (const log::Record& record : capture.records()) {
    // The settings files' own warnings, not those of the rest of the start.
    if (record.level == log::Level::Warn && record.message.find(".json") != std::string::npos) {
      lines.push_back(record.message);
    }
  }
  return lines;
}

// Runs held_to_rules directly on values in memory, without a file. Each row pairs loaded settings
// with the held result and the exact warnings; an empty list means the values pass unchanged and
// silently.
TEST(PreferenceRules, LoadedDisplayValuesAreHeldToTheSettersBounds) {
  struct Row {
    DisplaySettings loaded;
    DisplaySettings held;
    std::vector<std::string> warned;
  };
  // The bounds are inclusive: 0.01 and 10 pass without a warning. Values outside move to the
  // nearest bound, so 5 becomes 1 and 255 becomes 10, while NaN, which has no nearest bound,
  // becomes the lower one, 0.01. When both members are repaired the duration is reported before
  // the volume. animation_enabled comes through unchanged in both states.
  const Row rows[] = {
      {{true, 0.15F, 5}, {true, 0.15F, 5}, {}},
      {{true, 0.01F, 10}, {true, 0.01F, 10}, {}},
      {{false, 0.0F, 11},
       {false, 0.01F, 10},
       {"display_settings.json: animation_duration 0 is outside 0.01 to 1.0; using 0.01",
        "display_settings.json: piece_sound_volume 11 is above 10; using 10"}},
      {{true, 5.0F, 255},
       {true, 1.0F, 10},
       {"display_settings.json: animation_duration 5 is outside 0.01 to 1.0; using 1",
        "display_settings.json: piece_sound_volume 255 is above 10; using 10"}},
      {{true, -0.5F, 0},
       {true, 0.01F, 0},
       {"display_settings.json: animation_duration -0.5 is outside 0.01 to 1.0; using 0.01"}},
      {{true, std::numeric_limits<float>::quiet_NaN(), 3},
       {true, 0.01F, 3},
       {"display_settings.json: animation_duration nan is outside 0.01 to 1.0; using 0.01"}},
  };
  for (const Row& row : rows) {
    // A new capture for each row keeps the warnings of earlier rows out of the comparison.
    log::ScopedLogCapture capture;
    EXPECT_EQ(held_to_rules(row.loaded), row.held);
    EXPECT_EQ(warnings(capture), row.warned);
  }
}

TEST(PreferenceRules, LoadedThresholdsOutOfOrderAndUnusableConstantsTakeTheirDefaults) {
  // Mode true and level Debug differ from the defaults, which are false and Info, so a repair that
  // reset the whole record instead of the bad members would fail the comparison.
  const auto advanced = [](std::int32_t even, std::int32_t advantage, std::int32_t superior,
                           double constant) {
    return AdvancedSettings{true, AppLogLevel::Debug, even, advantage, superior, constant};
  };
  const std::string thresholds_warning = " are not 0 < even < advantage < superior; using 300, 800, 1500";
  struct Row {
    AdvancedSettings loaded;
    AdvancedSettings held;
    std::vector<std::string> warned;
  };
  // The three thresholds stand or fall together: in 100, 900, 850 only the last pair is out of
  // order, yet all three become 300, 800, 1500. The order is strict, so the equal pair 800, 800 is
  // refused too. The constant is judged separately and needs only to be above 0: 0.001 passes,
  // while 0 and -1 become 600.
  const Row rows[] = {
      {advanced(1, 2, 3, 0.001), advanced(1, 2, 3, 0.001), {}},
      {advanced(0, 800, 1500, 600.0),
       advanced(300, 800, 1500, 600.0),
       {"advanced_settings.json: thresholds 0, 800, 1500" + thresholds_warning}},
      {advanced(800, 800, 1500, 0.0),
       advanced(300, 800, 1500, 600.0),
       {"advanced_settings.json: thresholds 800, 800, 1500" + thresholds_warning,
        "advanced_settings.json: win_rate_constant 0 is not above 0; using 600"}},
      {advanced(100, 900, 850, -1.0),
       advanced(300, 800, 1500, 600.0),
       {"advanced_settings.json: thresholds 100, 900, 850" + thresholds_warning,
        "advanced_settings.json: win_rate_constant -1 is not above 0; using 600"}},
  };
  for (const Row& row : rows) {
    log::ScopedLogCapture capture;
    EXPECT_EQ(held_to_rules(row.loaded), row.held);
    EXPECT_EQ(warnings(capture), row.warned);
  }
}

class PreferenceLoading : public store::testing::StoreFolder {};

TEST_F(PreferenceLoading, AHandEditedFileIsRepairedAtStartAndALayoutOfElevenElementsRefused) {
  // The files have to be in the folder before anything is loaded from it. Both numbers here lie
  // above their upper bounds.
  write(
      "display_settings.json",
      R"({"_version":0,"settings":{"animation_enabled":true,"animation_duration":3,"piece_sound_volume":12}})");
  // threshold_superior is left out on purpose: it is filled with its default before the order is
  // checked, which is why the warning below shows 500, 400, 1500.
  write("advanced_settings.json",
        R"({"_version":0,"settings":{"advanced_mode":false,"log_level":"Info","threshold_even":500,)"
        R"("threshold_advantage":400,"win_rate_constant":0}})");
  write("layout_prefs.json",
        R"({"_version":0,"layout_prefs":[1,2,0.3,0.4,true,false,1.5,"vertical",0.5,0.6,7]})");
  // The fixture keeps ownership of the plugin, so the shared pointer gets a deleter that does
  // nothing; the default one would delete an object it does not own.
  auto store = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
  // Capturing starts before the layout is loaded, because the layout's warning is the first of the
  // five expected.
  log::ScopedLogCapture capture;
  // The layout is loaded separately and passed to create below. Its array has 11 elements and is
  // refused as a whole: the result is the default layout, with none of the readable elements kept.
  layout_prefs::LayoutPrefs layout = store::load_settings<store::contents::LayoutPrefs>(plugin());
  EXPECT_EQ(layout, layout_prefs::LayoutPrefs{});
  // The pairs are declared before the state and so outlive it, which keeps the second halves in
  // existence while the state holds the first ones.
  auto explorer = async::unbounded_channel<explorer::ExplorerChanged>();
  auto profiles = async::unbounded_channel<engine_profiles::ProfilesChanged>();
  auto session = async::unbounded_channel<session::SessionUpdate>();
  auto state = AppState::create(AppHandle{store, std::make_shared<EventBus>(), scratch()}, explorer.first,
                                profiles.first, session.first, layout);
  async::TestRuntime runtime;
  const AppSnapshot snapshot = *runtime.block_on(state->snapshot());
  // Duration 3 was lowered to 1.0 and volume 12 to 10.
  EXPECT_EQ(snapshot.display_settings, (DisplaySettings{true, 1.0F, 10}));
  // The file's mode and level equal the defaults and everything else was repaired to them, so the
  // whole record equals a fresh one.
  EXPECT_EQ(snapshot.advanced_settings, AdvancedSettings{});
  const std::vector<std::string> warned = warnings(capture);
  // An assertion that stops the test, since the lines below index the list. The order is that of
  // loading: layout, display settings, advanced settings.
  ASSERT_EQ(warned.size(), 5u);
  EXPECT_NE(warned[0].find("invalid length 11"), std::string::npos) << warned[0];
  EXPECT_NE(warned[1].find("animation_duration 3"), std::string::npos) << warned[1];
  EXPECT_NE(warned[2].find("piece_sound_volume 12"), std::string::npos) << warned[2];
  EXPECT_NE(warned[3].find("thresholds 500, 400, 1500"), std::string::npos) << warned[3];
  EXPECT_NE(warned[4].find("win_rate_constant 0"), std::string::npos) << warned[4];
}

// What the levels in force write to the log file, in any module.
class LogLevelTable : public store::testing::StoreFolder {
 protected:
  // The log file, filter, console and level are global to the process and would leak into later
  // tests. The file lies in the scratch folder, so it is closed before the base class's own
  // teardown.
  void TearDown() override {
    log::close_log_file();
    log::set_record_filter(nullptr);
    log::set_console(log::Console::StandardError);
    apply_log_level(AppLogLevel::Info);
    StoreFolder::TearDown();
  }
};

TEST_F(LogLevelTable, EachStoredLevelLetsThroughItselfAndTheLevelsAboveIt) {
  // The letters follow the order in which the loop below logs, so each stored level lets through a
  // prefix of EWIDT.
  const std::pair<AppLogLevel, std::string> rows[] = {
      {AppLogLevel::Trace, "EWIDT"}, {AppLogLevel::Debug, "EWID"}, {AppLogLevel::Info, "EWI"},
      {AppLogLevel::Warn, "EW"},     {AppLogLevel::Error, "E"},
  };
  // The names include the bare tavum_lib and one outside it, to show that the level does not
  // depend on the module.
  const char* modules[] = {"tavum_lib::app::commands::display", "tavum_lib::shogi::kifu", "tavum_lib",
                           "tavum_engine::search"};
  log::set_console(log::Console::None);
  log::set_record_filter(&log::log_level_filter);
  for (const auto& [level, letters] : rows) {
    // A file for each level, so that lines written under an earlier level cannot be counted again.
    const std::filesystem::path path = scratch() / ("level_" + letters + ".log");
    ASSERT_TRUE(log::open_log_file(path));
    apply_log_level(level);
    for (const char* module : modules) {
      log::error(module, "E");
      log::warn(module, "W");
      log::info(module, "I");
      log::debug(module, "D");
      log::trace(module, "T");
    }
    // Closed before reading, so that all the lines have reached the file.
    log::close_log_file();
    std::ifstream in(path);
    std::string written;
    // The message is a single letter at the end of its line, so the last character identifies it
    // whatever stands in front. This needs every line to be non-empty.
    for (std::string line; std::getline(in, line);)
      written += line.back();
    std::string expected;
    // The letters repeat once for each module: for Info the four modules give EWIEWIEWIEWI.
    for (std::size_t i = 0; i < std::size(modules); ++i)
      expected += letters;
    EXPECT_EQ(written, expected) << letters;
    // The stored number equals the count of levels let through, from 1 for Error to 5 for Trace.
    EXPECT_EQ(log::APP_LOG_LEVEL.load(), letters.size());
  }
}

}  // namespace preference_rules_test
}  // namespace
}  // namespace tavum::app::state
