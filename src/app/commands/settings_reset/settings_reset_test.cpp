// The reset of all settings over a folder where every setting was changed: the parts and files it
// puts back (and how often each file is written), the one event, the parts it leaves alone, the
// log lines the levels let through, and a failed write that does not stop the later steps.
#include "src/app/commands/settings_reset/settings_reset.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace settings_reset_test {

namespace st = state;
using tavum::shogi::usi::OptionKey;
using tavum::shogi::usi::OptionValue;

// Starts each test from files and a state that differ from the defaults, so that a comparison with
// a default-built value cannot pass merely because nothing was ever changed. It also keeps the
// values of two parts from before the reset, for the checks of what must stay.
class SettingsReset : public testing::SettingsCommandsFixture {
 protected:
  void SetUp() override {
    SettingsCommandsFixture::SetUp();
    store::StorePlugin& p = plugin();
    st::design_profiles::BoardDesignSettings design;
    design.set_piece_custom_path(folder() / "sheet.png");
    design.set_background_display_mode(st::design_profiles::ImageDisplayMode::Stretch);
    design.builtin_levels = {3, 7, 2, 9};
    ASSERT_TRUE(store::save_settings(p, design).has_value());
    ASSERT_TRUE(
        store::save_settings(p, st::display_settings::DisplaySettings{false, 0.5F, 0}).has_value());
    st::advanced_settings::AdvancedSettings advanced{true, st::advanced_settings::AppLogLevel::Debug, 1, 2, 3,
                                                     9.0};
    ASSERT_TRUE(store::save_settings(p, advanced).has_value());
    // Both switches start on because the reset turns both off.
    ASSERT_TRUE(store::save_settings(p, st::file::FileSettings{true, true}).has_value());
    st::file::RecentFiles recent;
    recent.recent = {folder() / "a.kif"};
    ASSERT_TRUE(store::save_settings(p, recent).has_value());
    st::layout_prefs::LayoutPrefs layout;
    // A part the reset does not touch: its changed ratio lets a test tell a part left alone from
    // one put back to its default.
    layout.sidebar_ratio = 0.4F;
    ASSERT_TRUE(store::save_settings(p, layout).has_value());
    st::explorer::PersistedExplorer explorer;
    explorer.working_folder = folder();
    ASSERT_TRUE(store::save_settings(p, explorer).has_value());
    using Persisted = st::engine_profiles::PersistedEngineProfile;
    // USI_Hash 1 is the value the first test looks for later to see whether the built-in profile's
    // options were kept or reset.
    const tavum::shogi::usi::OptionValues changed = {{OptionKey{"USI_Hash"}, OptionValue::integer(1)},
                                                     {OptionKey{"MyOption"}, OptionValue::boolean(true)}};
    // One built-in profile without a path and two user profiles with one: three before the reset,
    // and one once the profiles are reset too.
    st::engine_profiles::PersistedEngineProfiles profiles{{
        Persisted{st::engine_profiles::EngineProfileId(std::string(st::engine_profiles::kBuiltinEngineId)),
                  tavum::shogi::kifu::EngineProfileName(std::string("Tavum Engine v1")), std::nullopt,
                  changed},
        Persisted{st::engine_profiles::EngineProfileId(std::string("user-1")),
                  tavum::shogi::kifu::EngineProfileName(std::string("One")), folder() / "one", changed},
        Persisted{st::engine_profiles::EngineProfileId(std::string("user-2")),
                  tavum::shogi::kifu::EngineProfileName(std::string("Two")),
                  folder() / "two",
                  {}},
    }};
    ASSERT_TRUE(store::save_settings(p, profiles).has_value());
    // Has to follow the saves: they write files only, and the state in memory takes up the changed
    // values when it is built again.
    rebuild_state();
    // Puts Info in force whatever the saved Debug level may have brought, so that each test begins
    // at a known level.
    st::apply_log_level(st::advanced_settings::AppLogLevel::Info);
    // Read from the rebuilt state and not from the values saved above, so the baseline includes
    // whatever loading makes of them.
    layout_before_ = read_part(state_->layout_prefs);
    file_before_ = read_part(state_->file);
  }

  st::engine_profiles::EngineProfilesSnapshot profiles_now() {
    // The lambda is a coroutine, so it captures nothing and takes the part by value: parameters
    // live in the coroutine's frame, while captures would live in the closure object.
    auto copy = [](st::Part<st::engine_profiles::EngineProfilesState> part)
        -> async::Task<st::engine_profiles::EngineProfilesSnapshot> {
      auto list = co_await part->read();
      co_return co_await list->snapshot();
    };
    return *runtime_.block_on(copy(state_->engine_profiles));
  }

  st::layout_prefs::LayoutPrefs layout_before_;
  st::file::FileState file_before_;
};

// Runs the command without and with the engine profiles and checks the answer, the files written,
// the event, the state in memory and the state rebuilt from the files.
TEST_F(SettingsReset, PutsBackEveryPartAskedForAndLeavesTheRest) {
  struct Row {
    bool include_engine_profiles;
    std::map<std::string, int> written;
    std::vector<std::string> kinds;
    std::size_t profiles;
  };
  const std::map<std::string, int> four = {{"advanced_settings.json", 1},
                                           {"board_design.json", 1},
                                           {"display_settings.json", 1},
                                           {"file_settings.json", 1}};
  std::map<std::string, int> five = four;
  five["engine_profiles.json"] = 1;
  const Row rows[] = {
      {false, four, {"AdvancedSettings", "BoardDesign", "DisplaySettings", "File"}, 3},
      {true, five, {"AdvancedSettings", "BoardDesign", "DisplaySettings", "EngineProfiles", "File"}, 1},
  };
  for (const Row& row : rows) {
    // The framework calls SetUp once per test, not once per row. Without this pair the second row
    // would start from the settings the first one had already reset.
    TearDown();
    SetUp();
    // Made after SetUp, whose own saves write the same files and are no part of the expected
    // counts of 1.
    testing::ReplacedFiles replaced(folder());
    const std::string arguments = row.include_engine_profiles ? R"({"includeEngineProfiles":true})"
                                                              : R"({"includeEngineProfiles":false})";
    EXPECT_EQ(call("reset_all_settings", arguments), Answer::resolved("null"));
    // The whole map is compared, so a write to a file that is not listed, such as the layout's,
    // fails the test just as a missing or a second write does.
    EXPECT_EQ(replaced.take(), row.written);
    // One inner list means one event. Its names are expected in alphabetical order, although the
    // command lists File first.
    EXPECT_EQ(take_updates(), std::vector<std::vector<std::string>>{row.kinds});

    EXPECT_EQ(read_part(state_->board_design), st::design_profiles::BoardDesignSettings{});
    EXPECT_EQ(read_part(state_->display_settings), st::display_settings::DisplaySettings{});
    EXPECT_EQ(read_part(state_->advanced_settings), st::advanced_settings::AdvancedSettings{});
    const st::file::FileState file = read_part(state_->file);
    EXPECT_FALSE(file.auto_save_enabled);
    EXPECT_FALSE(file.confirm_analysis_overwrite);
    // The file part is not replaced whole: what it holds beside the two switches has to come
    // through the reset unchanged.
    EXPECT_EQ(file.current, file_before_.current);
    EXPECT_EQ(file.recent, file_before_.recent);
    EXPECT_EQ(read_part(state_->layout_prefs), layout_before_);

    const st::engine_profiles::EngineProfilesSnapshot profiles = profiles_now();
    // Stops the test on a wrong count, since front() on an empty list below would be undefined.
    ASSERT_EQ(profiles.profiles.size(), row.profiles);
    EXPECT_EQ(profiles.profiles.front().id.text(), st::engine_profiles::kBuiltinEngineId);
    // The built-in keeps only Threads and USI_Hash of what is stored; the user's USI_Hash 1 stays
    // unless the profiles are reset to their defaults.
    const auto hash = profiles.profiles.front().option_values.find(OptionKey{"USI_Hash"});
    ASSERT_NE(hash, profiles.profiles.front().option_values.end());
    // Compares two truths. Without the profiles the value must still be 1 (true against !false);
    // with them it must be something other than 1 (false against !true).
    EXPECT_EQ(hash->second == OptionValue::integer(1), !row.include_engine_profiles);

    // What the next start finds.
    rebuild_state();
    // The same checks as above, now on a state read back from the files: a reset that changed
    // memory and saved the old values would pass the first round and fail here.
    EXPECT_EQ(read_part(state_->board_design), st::design_profiles::BoardDesignSettings{});
    EXPECT_EQ(read_part(state_->display_settings), st::display_settings::DisplaySettings{});
    EXPECT_EQ(read_part(state_->advanced_settings), st::advanced_settings::AdvancedSettings{});
    EXPECT_EQ(profiles_now().profiles.size(), row.profiles);
    EXPECT_EQ(read_part(state_->layout_prefs), layout_before_);
  }
}

// The level changes in the middle of the command, when the advanced settings are reset. Lines
// logged before that step obey the old level, and lines after it obey Info.
TEST_F(SettingsReset, WritesExactlyTheLinesTheLevelInForceLetsThrough) {
  struct Row {
    st::advanced_settings::AppLogLevel before;
    std::vector<std::string> lines;
  };
  // From Trace, the command's own line and the two Debug lines of the file switches get through,
  // as that step runs before the level changes. From Error, those same three lines are held back.
  const Row rows[] = {
      {st::advanced_settings::AppLogLevel::Trace,
       {"[tavum_lib::app::commands::settings_reset][INFO] Command: reset_all_settings - "
        "include_engine_profiles: "
        "true",
        "[tavum_lib::app::state::file][DEBUG] FileState::set_auto_save_enabled: enabled=false",
        "[tavum_lib::app::state::file][DEBUG] FileState::set_confirm_analysis_overwrite: enabled=false"}},
      {st::advanced_settings::AppLogLevel::Error, {}},
  };
  for (const Row& row : rows) {
    TearDown();
    SetUp();
    // Has to come after SetUp, which puts Info in force.
    st::apply_log_level(row.before);
    // Removed so that lines written during SetUp are not counted among the command's.
    std::filesystem::remove(scratch() / "Tavum.log");
    testing::WrittenLog written(scratch() / "Tavum.log");
    EXPECT_EQ(call("reset_all_settings", R"({"includeEngineProfiles":true})"), Answer::resolved("null"));
    // A probe that must leave no trace: neither row expects it, so it would show up as an extra
    // line if the reset had left Debug or Trace in force.
    log::debug("tavum_lib::app::state::engine_profiles", "a Debug line after the reset");
    // The built-in profile's defaults are worked out anew, at Info under the level the reset put
    // back; their figures depend on the machine.
    std::vector<std::string> lines = written.lines();
    const auto defaults = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("[tavum_lib][INFO] builtin engine default options: Threads=");
    });
    // Expected in the Error row too, since the profiles are reset after the level has gone back to
    // Info. The check also guards the erase below, which is undefined for end().
    ASSERT_NE(defaults, lines.end());
    lines.erase(defaults);
    EXPECT_EQ(lines, row.lines);
    // Both rows must finish at Info, one coming down from Trace and the other up from Error. The
    // level is readable in two places, and the two have to agree.
    EXPECT_EQ(log::max_level(), log::LevelFilter::Info);
    EXPECT_EQ(log::APP_LOG_LEVEL.load(), 3u);
  }
}

TEST_F(SettingsReset, AFailedBoardDesignWriteIsAnsweredWhileTheLaterFilesAreWritten) {
  // A folder where "board_design.json" should be: its save cannot replace it.
  std::filesystem::remove(folder() / "board_design.json");
  // The inner folder keeps "board_design.json" from being empty, so it cannot give way as an empty
  // folder might.
  std::filesystem::create_directories(folder() / "board_design.json" / "inside");
  testing::ReplacedFiles replaced(folder());
  EXPECT_EQ(call("reset_all_settings", R"({"includeEngineProfiles":true})"),
            Answer::rejected(R"({"Io":"「board_design.json」を保存できませんでした"})"));
  // The file settings are saved before the failing step and the other three after it; only the
  // board design is absent from the map.
  EXPECT_EQ(replaced.take(), (std::map<std::string, int>{{"advanced_settings.json", 1},
                                                         {"display_settings.json", 1},
                                                         {"engine_profiles.json", 1},
                                                         {"file_settings.json", 1}}));
  // The failed save neither suppresses the event nor splits it.
  EXPECT_EQ(take_updates().size(), 1u);
  // Memory and file part ways here: the part was reset before its save was tried, and the failure
  // does not roll it back.
  EXPECT_EQ(read_part(state_->board_design), st::design_profiles::BoardDesignSettings{});
}

}  // namespace settings_reset_test
}  // namespace
}  // namespace tavum::app::commands
