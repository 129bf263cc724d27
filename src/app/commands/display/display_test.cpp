// The display settings commands through the dispatcher: what each stores and logs (values as
// received), the file and the event; the refusals; a failed save.
#include "src/app/commands/display/display.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace display_test {

using state::display_settings::DisplaySettings;

// Reads settings back from the state and the log lines of the display module, so that a test can
// compare both with exact expectations.
class DisplayCommands : public testing::SettingsCommandsFixture {
 protected:
  DisplaySettings display_now() { return read_part(state_->display_settings); }
  static std::vector<std::string> display_lines(const log::ScopedLogCapture& capture) {
    std::vector<std::string> lines;
    for (const log::Record& record : capture.records()) {
      // Other modules may log during a call; their records would break the exact comparison of
      // lines.
      if (record.target != display::kDisplayCommandsModule) continue;
      EXPECT_EQ(record.level, log::Level::Trace) << record.message;
      lines.push_back(record.message);
    }
    return lines;
  }
};

TEST_F(DisplayCommands, SettersStoreWithinBoundsLogAsReceivedSaveAndAnnounce) {
  // `stored` is the whole record, not one field, so a setter that touched a neighbouring field
  // would fail its row.
  struct Row {
    std::string command;
    std::string arguments;
    std::string first_line;
    DisplaySettings stored;
  };
  // The fields a row does not set are spelled out with the defaults: animation on, 0.15 seconds,
  // volume 5.
  const auto with_duration = [](float seconds) { return DisplaySettings{true, seconds, 5}; };
  const auto with_volume = [](std::uint8_t volume) { return DisplaySettings{true, 0.15F, volume}; };
  // The rows sit on the bounds and outside them: 0.001 is stored as 0.01, and 1.5 as 1. 1e40 is
  // beyond the range of a float, so it arrives as infinity, is logged as "inf" and is stored as 1.
  // 255 still fits the volume's type and is stored as 10.
  const std::vector<Row> rows = {
      {"set_animation_duration", R"({"duration":0.25})", "duration: 0.25", with_duration(0.25F)},
      {"set_animation_duration", R"({"duration":0})", "duration: 0", with_duration(0.01F)},
      {"set_animation_duration", R"({"duration":0.001})", "duration: 0.001", with_duration(0.01F)},
      {"set_animation_duration", R"({"duration":-1})", "duration: -1", with_duration(0.01F)},
      {"set_animation_duration", R"({"duration":0.01})", "duration: 0.01", with_duration(0.01F)},
      {"set_animation_duration", R"({"duration":1})", "duration: 1", with_duration(1.0F)},
      {"set_animation_duration", R"({"duration":1.5})", "duration: 1.5", with_duration(1.0F)},
      {"set_animation_duration", R"({"duration":1e40})", "duration: inf", with_duration(1.0F)},
      {"set_piece_sound_volume", R"({"volume":0})", "volume: 0", with_volume(0)},
      {"set_piece_sound_volume", R"({"volume":10})", "volume: 10", with_volume(10)},
      {"set_piece_sound_volume", R"({"volume":11})", "volume: 11", with_volume(10)},
      {"set_piece_sound_volume", R"({"volume":255})", "volume: 255", with_volume(10)},
      {"set_global_animation_enabled", R"({"enabled":false})", "enabled: false",
       DisplaySettings{false, 0.15F, 5}},
      // The value already held is saved and announced all the same.
      {"set_global_animation_enabled", R"({"enabled":true})", "enabled: true", DisplaySettings{}},
  };
  for (const Row& row : rows) {
    // The file left by the row before must go before the state is rebuilt, or its value would
    // stand where this row expects a default. Removing a file that does not exist is no error,
    // which covers the first row.
    std::filesystem::remove(folder() / store::kDisplaySettingsStore.file_name);
    rebuild_state();
    testing::ReplacedFiles replaced(folder());
    log::ScopedLogCapture capture;
    EXPECT_EQ(call(row.command, row.arguments), Answer::resolved("null")) << row.arguments;
    EXPECT_EQ(display_now(), row.stored) << row.arguments;
    EXPECT_EQ(display_lines(capture),
              (std::vector<std::string>{"Command: " + row.command + " - " + row.first_line,
                                        "Command: " + row.command + " - success"}));
    EXPECT_EQ(stored(store::kDisplaySettingsStore), value_of(row.stored)) << row.arguments;
    // The whole map is compared, so a second write of the file, or a write of another one, fails
    // the row.
    EXPECT_EQ(replaced.take(), (std::map<std::string, int>{{"display_settings.json", 1}}));
    EXPECT_EQ(take_updates(), (std::vector<std::vector<std::string>>{{"DisplaySettings"}}));
  }
}

TEST_F(DisplayCommands, RefusedArgumentsAreNeitherLoggedNorStoredNorAnnounced) {
  // These fail while the arguments are read, before any bound applies: a string is not taken for a
  // number or a bool, a missing key has no default, 5.0 is not an integer, and 256 and -1 do not
  // fit an unsigned byte. Compare 255 above, which fits and is brought down to 10.
  const std::pair<std::string, std::string> rows[] = {
      {"set_animation_duration", R"({"duration":"0.3"})"},
      {"set_animation_duration", "{}"},
      {"set_piece_sound_volume", R"({"volume":5.0})"},
      {"set_piece_sound_volume", R"({"volume":256})"},
      {"set_piece_sound_volume", R"({"volume":-1})"},
      {"set_global_animation_enabled", R"({"enabled":"true"})"},
  };
  testing::ReplacedFiles replaced(folder());
  for (const auto& [command, arguments] : rows) {
    log::ScopedLogCapture capture;
    const Answer answer = call(command, arguments);
    EXPECT_FALSE(answer.ok) << arguments;
    EXPECT_NE(answer.json.find("invalid args"), std::string::npos) << answer.json;
    // No module is filtered out here: the setter logs on its first line, so an empty capture shows
    // that its body was not entered.
    EXPECT_TRUE(capture.records().empty()) << arguments;
  }
  // The state is not rebuilt between the rows, so one look after the loop finds a change made by
  // any of them.
  EXPECT_EQ(display_now(), DisplaySettings{});
  EXPECT_TRUE(replaced.take().empty());
  EXPECT_TRUE(take_updates().empty());
}

// The order matters: the getter is checked on the defaults while the folder still works, then the
// folder is broken for the failing save.
TEST_F(DisplayCommands, TheGetterAnswersTheRecordAndAFailedSaveKeepsTheChange) {
  log::ScopedLogCapture capture;
  EXPECT_EQ(
      call("get_display_settings"),
      Answer::resolved(R"({"animation_enabled":true,"animation_duration":0.15,"piece_sound_volume":5})"));
  EXPECT_EQ(display_lines(capture), (std::vector<std::string>{"Command: get_display_settings",
                                                              "Command: get_display_settings - success"}));

  // With a regular file where the folder was, "display_settings.json" cannot be created inside it,
  // so the save fails while the state in memory is untouched.
  replace_folder_with_regular_file();
  EXPECT_EQ(call("set_piece_sound_volume", R"({"volume":3})"),
            Answer::rejected(R"({"Io":"「display_settings.json」を保存できませんでした"})"));
  // The interface must hear of the change although the call was rejected, because the new value is
  // in force.
  EXPECT_EQ(take_updates(), (std::vector<std::vector<std::string>>{{"DisplaySettings"}}));
  // Volume 3 can come just from memory here, as the save failed: the getter reads the state and
  // not the file.
  EXPECT_EQ(
      call("get_display_settings"),
      Answer::resolved(R"({"animation_enabled":true,"animation_duration":0.15,"piece_sound_volume":3})"));
}

}  // namespace display_test
}  // namespace
}  // namespace tavum::app::commands
