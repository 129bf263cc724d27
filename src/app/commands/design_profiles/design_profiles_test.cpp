// The board design commands through the dispatcher, over a real settings folder: what each stores,
// logs, saves and announces; that every change survives a restart; the refusals of the dispatcher;
// overlapping calls; a save or an emit that fails.
#include "src/app/commands/design_profiles/design_profiles.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace design_profiles_test {

namespace fs = std::filesystem;
namespace design = state::design_profiles;
using design::BoardDesignSettings;

// The target under which the record's own setters log; it differs from the commands' module, so
// `design_lines` has to accept both.
constexpr std::string_view kStateTarget = "tavum_lib::app::state::design_profiles";
// A command without a result value is answered with JSON null.
const Answer kDone = Answer::resolved("null");
// The outer list has one element per event, the inner one names the kinds in that event: one event
// carrying BoardDesign alone.
const std::vector<std::vector<std::string>> kOneDesignEvent = {{"BoardDesign"}};

class DesignCommands : public testing::SettingsCommandsFixture {
 protected:
  // Reads the state's record afresh on each call, so it follows `rebuild_state` and does not hold
  // an earlier copy.
  BoardDesignSettings design_now() { return read_part(state_->board_design); }
  // The file holds what memory holds (in the file's form, without the older fields).
  void expect_file_matches_memory() { EXPECT_EQ(stored(store::kBoardDesignStore), value_of(design_now())); }
  // The design commands' and setters' records, "<level> <message>".
  static std::vector<std::string> design_lines(const log::ScopedLogCapture& capture) {
    std::vector<std::string> lines;
    for (const log::Record& record : capture.records()) {
      // Keeps the commands' and the setters' lines in the order they were written and drops the
      // rest, such as records from the store.
      if (record.target == design_profiles::kDesignCommandsModule || record.target == kStateTarget) {
        lines.push_back(std::string(log::level_label(record.level)) + " " + record.message);
      }
    }
    return lines;
  }
};

// Runs each command of the family that takes an argument on a fresh record, then rebuilds the
// state from the file and compares it with a record built by hand. A setter whose field is missing
// from the file would pass in memory and fail after the rebuild.
TEST_F(DesignCommands, EveryCommandIsSavedAndKeptAcrossARestart) {
  const fs::path image = folder() / "wood.png";
  // The file only has to exist for the path to count as valid; its content is no real image.
  std::ofstream(image) << "png";
  // Quoted and escaped already, so the rows can join it into their arguments without adding
  // quotes.
  const std::string image_json = testing::json_text(image.string());
  using S = BoardDesignSettings;
  struct Row {
    std::string command;
    std::string arguments;
    std::function<void(S&)> expect;  // from a fresh record
  };
  // Declared before the rows because their lambdas capture it, like `image`, by reference.
  const design::PieceImageSource custom(design::PieceImageSource::Custom{});
  // Some rows pin an edge: HitomojiWood is already the default, so its row expects an unchanged
  // record, and the levels 11 and 255 are both stored as 10.
  const std::vector<Row> rows = {
      {"set_piece_source", R"({"source":"Custom"})", [&](S& s) { s.piece_image.source = custom; }},
      {"set_piece_builtin_design", R"({"design":"HitomojiWood"})", [](S&) {}},
      {"set_piece_custom_path", R"({"path":)" + image_json + "}",
       [&](S& s) {
         // Choosing a custom path also switches the source to Custom; no separate set_piece_source
         // call is needed.
         s.piece_image.source = custom;
         s.piece_image.custom_path = image;
       }},
      {"set_piece_image", R"({"path":"/nowhere/駒.png"})",
       [&](S& s) {
         s.piece_image.source = custom;
         s.piece_image.custom_path = fs::path("/nowhere/駒.png");
         // Nothing exists at this path: the path is kept, marked as not valid, and the command
         // still succeeds.
         s.piece_image.valid = false;
       }},
      {"set_piece_use_default", R"({"useDefault":false})", [&](S& s) { s.piece_image.source = custom; }},
      {"set_board_image", R"({"path":)" + image_json + "}",
       [&](S& s) {
         // Choosing an image turns `use_default` off, and the existing file makes it valid.
         s.board_image = {image, design::ImageDisplayMode::Stretch, true, false};
       }},
      {"set_board_display_mode", R"({"mode":"Center"})",
       [](S& s) { s.board_image.display_mode = design::ImageDisplayMode::Center; }},
      {"set_board_use_default", R"({"useDefault":false})", [](S& s) { s.board_image.use_default = false; }},
      {"set_piece_stand_image", R"({"path":null})", [](S& s) { s.piece_stand_image.use_default = false; }},
      {"set_piece_stand_display_mode", R"({"mode":"Center"})",
       [](S& s) { s.piece_stand_image.display_mode = design::ImageDisplayMode::Center; }},
      {"set_piece_stand_use_default", R"({"useDefault":false})",
       [](S& s) { s.piece_stand_image.use_default = false; }},
      {"set_background_image", R"({"path":""})",
       [](S& s) {
         // An empty path is stored as a present, empty path that is not valid. It turns
         // `use_default` off as well, just as the null path does in the piece stand's row.
         s.background_image = {fs::path(), design::ImageDisplayMode::Tile, false, false};
       }},
      {"set_background_display_mode", R"({"mode":{"Stretch":null}})",
       [](S& s) { s.background_image.display_mode = design::ImageDisplayMode::Stretch; }},
      {"set_background_use_default", R"({"useDefault":false})",
       [](S& s) { s.background_image.use_default = false; }},
      {"set_board_level", R"({"level":11})", [](S& s) { s.builtin_levels.board_level = 10; }},
      {"set_piece_level", R"({"level":7})", [](S& s) { s.builtin_levels.piece_level = 7; }},
      {"set_stand_level", R"({"level":3})", [](S& s) { s.builtin_levels.stand_level = 3; }},
      {"set_box_level", R"({"level":255})", [](S& s) { s.builtin_levels.box_level = 10; }},
      {"set_show_board_numbers", R"({"show":false})", [](S& s) { s.show_board_numbers = false; }},
      {"set_show_win_rate_bar", R"({"show":false})", [](S& s) { s.show_win_rate_bar = false; }},
      {"set_arrow_display_mode", R"({"mode":"PrimaryOnly"})",
       [](S& s) { s.arrow.display_mode = design::ArrowDisplayMode::PrimaryOnly; }},
  };
  for (const Row& row : rows) {
    // Without this the rebuild would load what the previous row saved, and the expected record,
    // which starts from defaults, would not match.
    std::filesystem::remove(folder() / store::kBoardDesignStore.file_name);
    rebuild_state();
    EXPECT_EQ(call(row.command, row.arguments), kDone) << row.command;
    EXPECT_EQ(take_updates(), kOneDesignEvent) << row.command;
    // Must come before the next rebuild: afterwards memory comes from the file and the comparison
    // would say little about the save.
    expect_file_matches_memory();
    S expected;
    // Applies the row's changes by hand to a default record, so the expectation does not depend on
    // the setters under test.
    row.expect(expected);
    // Stands for the restart: what is compared below comes from the file and not from the memory
    // the command changed.
    rebuild_state();
    // The older piece fields live in memory only; the rest is all in the file.
    S restored = design_now();
    // Takes these two fields from the expected record so that the comparison of whole records
    // below ignores them.
    restored.piece_image.path = expected.piece_image.path;
    restored.piece_image.use_default = expected.piece_image.use_default;
    EXPECT_EQ(restored, expected) << row.command;
  }

  // The re-test, too: a file deleted since it was chosen is missing after the restart.
  EXPECT_EQ(call("set_board_image", R"({"path":)" + image_json + "}"), kDone);
  // Deleted only after the command accepted it as valid, so the refresh has a change to find.
  fs::remove(image);
  EXPECT_EQ(call("refresh_board_design_validity"), kDone);
  rebuild_state();
  // The refresh keeps the user's path and only clears the valid flag.
  EXPECT_EQ(design_now().board_image.path, image);
  EXPECT_FALSE(design_now().board_image.valid);
}

// Pins the exact text and order of the Debug lines, including how an absent path (None), a present
// one (Some, with backslashes escaped) and a variant with a value are written. The set_box_level
// row shows that 11 is logged as sent by both the command and the setter.
TEST_F(DesignCommands, EachCallLogsItselfThenItsSetterAtDebug) {
  struct Row {
    std::string command;
    std::string arguments;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows = {
      {"set_box_level",
       R"({"level":11})",
       {"DEBUG Command: set_box_level - level: 11", "DEBUG BoardDesignSettings::set_builtin_box_level: 11"}},
      {"set_show_board_numbers",
       R"({"show":false})",
       {"DEBUG Command: set_show_board_numbers - show: false",
        "DEBUG BoardDesignSettings::set_show_board_numbers: false"}},
      {"set_board_image",
       "{}",
       {"DEBUG Command: set_board_image - path: None", "DEBUG BoardDesignSettings::set_board_image: None"}},
      {"set_piece_image",
       R"({"path":"C:\\駒.png"})",
       {R"(DEBUG Command: set_piece_image - path: Some("C:\\駒.png"))",
        R"(DEBUG BoardDesignSettings::set_piece_image: Some("C:\\駒.png"))",
        R"(DEBUG BoardDesignSettings::set_piece_custom_path: Some("C:\\駒.png"))"}},
      {"set_piece_source",
       R"({"source":{"BuiltIn":"HitomojiWood"}})",
       {"DEBUG Command: set_piece_source - source: BuiltIn(HitomojiWood)",
        "DEBUG BoardDesignSettings::set_piece_source: BuiltIn(HitomojiWood)"}},
      {"set_piece_stand_use_default",
       R"({"useDefault":true})",
       {"DEBUG Command: set_piece_stand_use_default - use_default: true",
        "DEBUG BoardDesignSettings::set_piece_stand_use_default: true"}},
      {"set_arrow_display_mode",
       R"({"mode":"Off"})",
       {"DEBUG Command: set_arrow_display_mode - mode: Off",
        "DEBUG BoardDesignSettings::set_arrow_display_mode: Off"}},
      {"refresh_board_design_validity", "{}", {"DEBUG Command: refresh_board_design_validity"}},
  };
  for (const Row& row : rows) {
    // A new capture for each row, so the lines of one command cannot count for the next.
    log::ScopedLogCapture capture;
    EXPECT_EQ(call(row.command, row.arguments), kDone);
    EXPECT_EQ(design_lines(capture), row.lines) << row.command;
  }
}

// Arguments that do not decode are refused before the body runs, so not even the command's own
// Debug line appears. The rows cover numbers out of range, wrong types, unknown variants and a
// missing key.
TEST_F(DesignCommands, RefusedArgumentsChangeLogSaveAndAnnounceNothing) {
  struct Row {
    std::string command;
    std::string arguments;
    std::string reason;  // after "invalid args `<key>` for command `<command>`: "
  };
  const std::vector<Row> rows = {
      {"set_board_level", R"({"level":256})", "invalid value: integer `256`, expected u8"},
      {"set_board_level", R"({"level":-1})", "invalid value: integer `-1`, expected u8"},
      {"set_stand_level", R"({"level":2.5})", "invalid type: floating point `2.5`, expected u8"},
      {"set_box_level", R"({"level":"3"})", "invalid type: string \"3\", expected u8"},
      {"set_piece_level", "{}", "command set_piece_level missing required key level"},
      {"set_board_display_mode", R"({"mode":"tile"})",
       "unknown variant `tile`, expected one of `Tile`, `Stretch`, `Center`"},
      {"set_piece_source", R"({"source":"BuiltIn"})", "invalid type: unit variant, expected newtype variant"},
      {"set_piece_source", R"({"source":"Wood"})", "unknown variant `Wood`, expected `BuiltIn` or `Custom`"},
      {"set_piece_builtin_design", R"({"design":"Wood"})", "unknown variant `Wood`, expected `HitomojiWood`"},
      {"set_piece_use_default", R"({"useDefault":1})", "invalid type: integer `1`, expected a boolean"},
      {"set_board_use_default", R"({"useDefault":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {"set_piece_stand_use_default", R"({"useDefault":null})", "invalid type: null, expected a boolean"},
      {"set_background_image", R"({"path":5})", "invalid type: integer `5`, expected a string"},
  };
  for (const Row& row : rows) {
    log::ScopedLogCapture capture;
    const json::JsonValue arguments = store::testing::json_of(row.arguments);
    // The refusal quotes the key as the request spells it, so it is taken from the arguments:
    // {"useDefault":1} gives `useDefault`. The one row with an empty object is set_piece_level,
    // whose missing key is `level`.
    const std::string key = arguments.as_object().empty() ? "level" : arguments.as_object().begin()->first;
    const std::string text = "invalid args `" + key + "` for command `" + row.command + "`: " + row.reason;
    EXPECT_EQ(call(row.command, row.arguments), Answer::rejected_text(text)) << row.command;
    // The streamed text is evaluated only when the check fails, and then there is a record for
    // `front` to return.
    EXPECT_TRUE(capture.records().empty()) << row.command << ": " << capture.records().front().message;
  }
  // Checked once after all rows: the record is still the default, no file was ever created and no
  // event was sent.
  EXPECT_EQ(design_now(), BoardDesignSettings{});
  EXPECT_FALSE(read(store::kBoardDesignStore.file_name).has_value());
  EXPECT_TRUE(take_updates().empty());
}

// Starts fifty calls without waiting for answers. All of them are on the Preferences line, so each
// waits for the one before it, and the last save must hold the last change; a save overtaken by an
// older copy would leave the file behind memory.
TEST_F(DesignCommands, FiftyOverlappingLevelCommandsLeaveTheFileEqualToMemory) {
  testing::AnswerLog answers;
  const char* commands[] = {"set_board_level", "set_piece_level", "set_stand_level", "set_box_level"};
  for (int i = 0; i < 50; ++i) {
    // As 4 divides 12, each command meets three levels only: the board gets 0, 4 and 8, the box 3,
    // 7 and 11. Taken in order, the last calls leave board 0, piece 1, stand 10 and box 10, the
    // box's 11 being cut to 10.
    start(answers, commands[i % 4], R"({"level":)" + std::to_string(i % 12) + "}");
  }
  runtime_.run_until_idle();
  ASSERT_EQ(answers.answers().size(), 50u);
  for (const Answer& answer : answers.answers())
    EXPECT_EQ(answer, kDone);
  // One event per call: overlapping changes are not merged into fewer announcements.
  EXPECT_EQ(take_updates().size(), 50u);
  expect_file_matches_memory();
  const BoardDesignSettings in_memory = design_now();
  // Loads the file again, so the final levels are checked after a restart too, not only as stored
  // text.
  rebuild_state();
  EXPECT_EQ(design_now(), in_memory);
}

TEST_F(DesignCommands, AFailedSaveIsAnsweredWithTheChangeKeptAndAnnounced) {
  // With a regular file where the folder should be, nothing can be written below it, so the save
  // fails while the change in memory succeeds.
  replace_folder_with_regular_file();
  EXPECT_EQ(call("set_piece_stand_display_mode", R"({"mode":"Tile"})"),
            Answer::rejected(R"({"Io":"「board_design.json」を保存できませんでした"})"));
  // The event is still due, since a view that is not told would go on showing the old mode.
  EXPECT_EQ(take_updates(), kOneDesignEvent);
  EXPECT_EQ(design_now().piece_stand_image.display_mode, design::ImageDisplayMode::Tile);
}

TEST_F(DesignCommands, AFailedEmitIsAnsweredAfterTheChangeWasSaved) {
  // Makes the sink refuse the event; the save, which comes before the emit, is not touched by it.
  sink_->fail_with("the view is gone");
  EXPECT_EQ(call("set_show_win_rate_bar", R"({"show":false})"),
            Answer::rejected(R"({"EventEmit":"the view is gone"})"));
  EXPECT_FALSE(design_now().show_win_rate_bar);
  // The error answer does not mean the change was undone: memory and file both hold it.
  expect_file_matches_memory();
}

// A file that cannot be parsed yields the default record, and the first save must not destroy it:
// it has to be found under another name afterwards.
TEST_F(DesignCommands, AnUnreadableFileIsKeptAsideBeforeTheFirstSave) {
  write(store::kBoardDesignStore.file_name, "{not json");
  rebuild_state();
  EXPECT_EQ(design_now(), BoardDesignSettings{});
  // Opened after the rebuild, so the first line it holds comes from the command's save and not
  // from loading the broken file.
  store::testing::StoreLog store_log;
  EXPECT_EQ(call("set_box_level", R"({"level":4})"), kDone);
  const std::vector<std::string> names = files();
  EXPECT_NE(std::find(names.begin(), names.end(), "board_design.json.invalid-20261201T090507Z"), names.end());
  // An ASSERT, since `front` on an empty list below would be undefined.
  ASSERT_FALSE(store_log.lines().empty());
  EXPECT_EQ(store_log.lines().front().level, log::Level::Warn);
  EXPECT_NE(store_log.lines().front().message.find("board_design.json.invalid-20261201T090507Z"),
            std::string::npos);
  // The new file under the usual name must be readable again and carry the level, which shows that
  // the broken text was replaced and not only set aside.
  rebuild_state();
  EXPECT_EQ(design_now().builtin_levels.box_level, 4);
}

}  // namespace design_profiles_test
}  // namespace
}  // namespace tavum::app::commands
