// The board design record: its file form, the readers' answers the interface-type tables leave out,
// the setters with their Debug records, the existence test on real file-system entries and the
// re-test of the four images.
#include "src/app/state/design_profiles.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "src/testing/json_forms.hpp"
#include "tavum_json/catalogue.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::state::design_profiles {
namespace {
namespace design_profiles_test {

namespace fs = std::filesystem;

// The value form sorts keys by their bytes, so "board_level" comes before "box_level" and "arrow"
// opens the record, whatever the order in describe(). The piece image shows no "path" or
// "use_default", because describe() marks both as skipped; the other three images do write their
// "use_default".
TEST(DesignRecordFile, FreshRecordValueListsMembersInByteOrder) {
  auto value = json::to_value(BoardDesignSettings{});
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(json::write(*value),
            R"({"arrow":{"display_mode":"All"},)"
            R"("background_image":{"display_mode":"Tile","path":null,"use_default":true,"valid":true},)"
            R"("board_image":{"display_mode":"Stretch","path":null,"use_default":true,"valid":true},)"
            R"("builtin_levels":{"board_level":0,"box_level":0,"piece_level":5,"stand_level":0},)"
            R"("piece_image":{"custom_path":null,"source":{"BuiltIn":"HitomojiWood"},"valid":true},)"
            R"("piece_stand_image":{"display_mode":"Stretch","path":null,"use_default":true,"valid":true},)"
            R"("show_board_numbers":true,"show_win_rate_bar":true})");
}

// A type's expression registers the type and those its fields reach. The enum reaches nothing, so
// it counts 1. The whole record then brings the total to 9: itself, the piece setting, its source
// and its design, the image setting and its display mode, the levels, the arrow settings and their
// mode. Asking a second time must add nothing.
TEST(DesignRecordFile, ImageDisplayModeAskedFirstRegistersItselfAlone) {
  json::TypeCatalogue catalogue;
  json::detail::Codec<ImageDisplayMode>::type_expr(catalogue);
  EXPECT_EQ(catalogue.size(), 1u);
  json::detail::Codec<BoardDesignSettings>::type_expr(catalogue);
  json::detail::Codec<BoardDesignSettings>::type_expr(catalogue);
  EXPECT_EQ(catalogue.size(), 9u);
}

// One table holds both the accepted texts and the refusals, and the refusal messages are compared
// in full, so a change of wording in the reader shows up here.
TEST(DesignRecordFile, ReadersAnswerEveryRowWithItsExactMessage) {
  // The smallest image the reader accepts: `display_mode` is the one member without a default,
  // while `path`, `valid` and `use_default` may be left out.
  const std::string image = R"({"display_mode":"Tile"})";
  // Members without the enclosing braces, so that a row can put "piece_image" before them and
  // further members after them.
  const std::string three_images =
      R"("board_image":)" + image + R"(,"piece_stand_image":)" + image + R"(,"background_image":)" + image;
  // What the minimal text should give: an empty "piece_image" object and all the absent members
  // read as a fresh record has them, leaving only the three display modes to set. The background
  // is Tile already.
  BoardDesignSettings tiles;
  for (ImageSetting* setting : {&tiles.board_image, &tiles.piece_stand_image, &tiles.background_image}) {
    setting->display_mode = ImageDisplayMode::Tile;
  }
  // One above the scale. The reader keeps it as 11, whereas set_builtin_board_level would store
  // 10; only the range of a uint8_t limits what a file may hold.
  BuiltInImageSettings board_eleven;
  board_eleven.board_level = 11;
  // An empty string in the file is a path that is present but empty, which does not compare equal
  // to the std::nullopt of a missing member.
  PieceImageSetting empty_custom;
  empty_custom.custom_path = fs::path();
  // The row that expects this also carries an unknown "color" member with nested content, which
  // the reader has to skip as a whole.
  ArrowSettings off{ArrowDisplayMode::Off};
  const std::string expected_u8 = "u8";

  // The last row uses the array form, where position decides the field. Its three elements fill
  // `piece_image`, `board_image` and `piece_stand_image`; the fourth, `background_image`, is not
  // defaulted in arrays, so reading stops with length 3 against the 8 fields of the record.
  const testing::FormCase cases[] = {
      testing::refusal<BoardDesignSettings>("{}", "missing field `piece_image`"),
      testing::reads<BoardDesignSettings>(R"({"piece_image":{},)" + three_images + "}", tiles),
      testing::refusal<ImageSetting>(R"({"path":null})", "missing field `display_mode`"),
      testing::reads<BuiltInImageSettings>(R"({"board_level":11})", board_eleven),
      testing::refusal<BuiltInImageSettings>(R"({"box_level":256})",
                                             "invalid value: integer `256`, expected " + expected_u8),
      testing::refusal<BuiltInImageSettings>(R"({"box_level":-1})",
                                             "invalid value: integer `-1`, expected " + expected_u8),
      testing::refusal<BuiltInImageSettings>(R"({"box_level":2.5})",
                                             "invalid type: floating point `2.5`, expected " + expected_u8),
      testing::refusal<BoardDesignSettings>(
          R"({"piece_image":{},)" + three_images + R"(,"show_board_numbers":1})",
          "invalid type: integer `1`, expected a boolean"),
      testing::reads<PieceImageSetting>(R"({"custom_path":""})", empty_custom),
      testing::refusal<PieceImageSetting>(R"({"custom_path":5})",
                                          "invalid type: integer `5`, expected path string"),
      testing::form(ImageDisplayMode::Center, R"("Center")", "Center"),
      testing::reads<ImageDisplayMode>(R"({"Center":null})", ImageDisplayMode::Center),
      testing::refusal<ImageDisplayMode>(R"({"Center":0})", "invalid type: integer `0`, expected unit"),
      testing::value_refusal<ImageDisplayMode>("{}", "invalid value: map, expected map with a single key"),
      testing::value_refusal<ImageDisplayMode>("3", "invalid type: integer `3`, expected string or map"),
      testing::reads<ArrowSettings>(R"({"display_mode":"Off","color":[1,{"x":null}]})", off),
      testing::refusal<BoardDesignSettings>(
          "[{}," + image + "," + image + "]",
          "invalid length 3, expected struct BoardDesignSettings with 8 elements"),
  };
  for (const auto& c : cases)
    testing::expect_form(c);
}

// The text writer keeps the order of describe(), with "path" first here, unlike the sorted value
// form. Backslashes are doubled as JSON escapes only; the path itself is not normalised or given
// other separators.
TEST(DesignRecordFile, PathsAreWrittenAsTheyAreAndBadUnicodeFailsBothWriters) {
  ImageSetting windows{fs::path(R"(C:\画像\盤.png)"), ImageDisplayMode::Stretch};
  auto text = json::serialize(windows);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, R"({"path":"C:\\画像\\盤.png","display_mode":"Stretch","valid":true,"use_default":true})");

  // The byte 0xFF cannot occur in UTF-8, so the path has no JSON string form. Both writers must
  // return the error instead of replacing the byte.
  ImageSetting bad{fs::path(std::string("/img/\xff.png")), ImageDisplayMode::Stretch};
  auto written = json::serialize(bad);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "path contains invalid UTF-8 characters");
  auto value = json::to_value(bad);
  ASSERT_FALSE(value.has_value());
  EXPECT_EQ(value.error().message, "path contains invalid UTF-8 characters");

  // The older fields never reach the file: they come back as a fresh record has them.
  BoardDesignSettings older;
  // Both older fields get values that differ from the defaults, so the comparison with a fresh
  // record would fail if either of them were written and read back.
  older.piece_image.path = fs::path("/old.png");
  older.piece_image.use_default = false;
  auto round = json::from_value<BoardDesignSettings>(*json::to_value(older));
  ASSERT_TRUE(round.has_value());
  EXPECT_EQ(*round, BoardDesignSettings{});
}

// The Debug records of the record's own module.
std::vector<std::string> setter_lines(const log::ScopedLogCapture& capture) {
  std::vector<std::string> lines;
  for (const log::Record& record : capture.records()) {
    // Checked before the filter below, so an Info record from any module fails the test, not only
    // one from the design record's own.
    EXPECT_NE(record.level, log::Level::Info) << record.message;
    // Records of other modules or levels are dropped, which lets the callers compare the complete
    // list of lines and so catch a missing, extra or reordered one.
    if (record.target == kDesignProfilesModule && record.level == log::Level::Debug)
      lines.push_back(record.message);
  }
  return lines;
}

// Each row runs its setter on a fresh record and compares the whole result with a second fresh
// record edited by hand, so a setter that touches a field it should not also fails.
TEST(DesignSetters, EachChangesItsFieldsAndLogsItsArgument) {
  using S = BoardDesignSettings;
  // The row lambdas capture this by reference, so it has to be declared before `rows` and outlive
  // it.
  const PieceImageSource custom(PieceImageSource::Custom{});
  struct Row {
    std::string line;
    std::function<void(S&)> apply;
    std::function<void(S&)> expect;  // applied to a fresh record: what the setter should leave
  };
  // Rows with an empty `expect` send the value a fresh record already has: the record stays equal,
  // yet the setter must still log its line.
  const std::vector<Row> rows = {
      {R"(BoardDesignSettings::set_board_image: Some("/missing/盤.png"))",
       [](S& s) { s.set_board_image(fs::path("/missing/盤.png")); },
       [](S& s) {
         // The members are path, display mode, `valid` and `use_default`. `valid` is false because
         // nothing exists at the path, `use_default` because a file was chosen, and Stretch is the
         // board's mode left as it was.
         s.board_image = {fs::path("/missing/盤.png"), ImageDisplayMode::Stretch, false, false};
       }},
      {"BoardDesignSettings::set_piece_stand_image: None",
       [](S& s) { s.set_piece_stand_image(std::nullopt); },
       [](S& s) { s.piece_stand_image.use_default = false; }},
      {R"(BoardDesignSettings::set_background_image: Some("C:\\bg \"1\".png"))",
       [](S& s) { s.set_background_image(fs::path(R"(C:\bg "1".png)")); },
       [](S& s) {
         // Tile is the background's own default, which shows that choosing a file keeps the mode.
         // The expected line has the debug form of the path, with quotes and backslashes escaped.
         s.background_image = {fs::path(R"(C:\bg "1".png)"), ImageDisplayMode::Tile, false, false};
       }},
      {"BoardDesignSettings::set_piece_custom_path: None",
       [](S& s) { s.set_piece_custom_path(std::nullopt); },
       [&](S& s) {
         // Without a path the source still turns Custom. `valid` stays true, since no path counts
         // as existing, and both path fields stay empty, so only the source and its older flag
         // differ.
         s.piece_image.source = custom;
         s.piece_image.use_default = false;
       }},
      {"BoardDesignSettings::set_piece_source: Custom", [&](S& s) { s.set_piece_source(custom); },
       [&](S& s) {
         s.piece_image.source = custom;
         s.piece_image.use_default = false;
       }},
      {"BoardDesignSettings::set_piece_builtin_design: HitomojiWood",
       [](S& s) { s.set_piece_builtin_design(BuiltInPieceDesign::HitomojiWood); }, [](S&) {}},
      {"BoardDesignSettings::set_piece_use_default: false", [](S& s) { s.set_piece_use_default(false); },
       [&](S& s) {
         // The flag is turned into a source: false selects Custom even though no custom path has
         // been set.
         s.piece_image.source = custom;
         s.piece_image.use_default = false;
       }},
      {"BoardDesignSettings::set_board_use_default: false", [](S& s) { s.set_board_use_default(false); },
       [](S& s) { s.board_image.use_default = false; }},
      {"BoardDesignSettings::set_piece_stand_use_default: false",
       [](S& s) { s.set_piece_stand_use_default(false); },
       [](S& s) { s.piece_stand_image.use_default = false; }},
      {"BoardDesignSettings::set_background_use_default: true",
       [](S& s) { s.set_background_use_default(true); }, [](S&) {}},
      {"BoardDesignSettings::set_board_display_mode: Center",
       [](S& s) { s.set_board_display_mode(ImageDisplayMode::Center); },
       [](S& s) { s.board_image.display_mode = ImageDisplayMode::Center; }},
      {"BoardDesignSettings::set_piece_stand_display_mode: Tile",
       [](S& s) { s.set_piece_stand_display_mode(ImageDisplayMode::Tile); },
       [](S& s) { s.piece_stand_image.display_mode = ImageDisplayMode::Tile; }},
      {"BoardDesignSettings::set_background_display_mode: Stretch",
       [](S& s) { s.set_background_display_mode(ImageDisplayMode::Stretch); },
       [](S& s) { s.background_image.display_mode = ImageDisplayMode::Stretch; }},
      {"BoardDesignSettings::set_arrow_display_mode: PrimaryOnly",
       [](S& s) { s.set_arrow_display_mode(ArrowDisplayMode::PrimaryOnly); },
       [](S& s) { s.arrow.display_mode = ArrowDisplayMode::PrimaryOnly; }},
      {"BoardDesignSettings::set_builtin_board_level: 3", [](S& s) { s.set_builtin_board_level(3); },
       [](S& s) { s.builtin_levels.board_level = 3; }},
      {"BoardDesignSettings::set_builtin_piece_level: 7", [](S& s) { s.set_builtin_piece_level(7); },
       [](S& s) { s.builtin_levels.piece_level = 7; }},
      {"BoardDesignSettings::set_builtin_stand_level: 2", [](S& s) { s.set_builtin_stand_level(2); },
       [](S& s) { s.builtin_levels.stand_level = 2; }},
      {"BoardDesignSettings::set_builtin_box_level: 9", [](S& s) { s.set_builtin_box_level(9); },
       [](S& s) { s.builtin_levels.box_level = 9; }},
      {"BoardDesignSettings::set_show_board_numbers: false", [](S& s) { s.set_show_board_numbers(false); },
       [](S& s) { s.show_board_numbers = false; }},
      {"BoardDesignSettings::set_show_win_rate_bar: false", [](S& s) { s.set_show_win_rate_bar(false); },
       [](S& s) { s.show_win_rate_bar = false; }},
  };
  for (const Row& row : rows) {
    // A new capture for each row, opened before the setter runs, keeps the lines of earlier rows
    // out of the comparison.
    log::ScopedLogCapture capture;
    S changed;
    row.apply(changed);
    S expected;
    row.expect(expected);
    EXPECT_EQ(changed, expected) << row.line;
    // A list of exactly one line: a setter that logged twice, or passed through another logging
    // setter, would fail here.
    EXPECT_EQ(setter_lines(capture), std::vector<std::string>{row.line});
  }
}

// Storing and logging part ways above the limit: a level of 11 is stored as 10 while the line
// still ends in 11.
TEST(DesignSetters, LevelsAreClampedToTenAndLoggedAsReceived) {
  using Setter = void (BoardDesignSettings::*)(std::uint8_t);
  // Pointers to the setter and to its field let one loop cover the four levels; a row that paired
  // a setter with another level's field would fail the comparison.
  struct Row {
    Setter setter;
    std::string name;
    std::uint8_t BuiltInImageSettings::*field;
  };
  const Row rows[] = {
      {&BoardDesignSettings::set_builtin_board_level, "set_builtin_board_level",
       &BuiltInImageSettings::board_level},
      {&BoardDesignSettings::set_builtin_piece_level, "set_builtin_piece_level",
       &BuiltInImageSettings::piece_level},
      {&BoardDesignSettings::set_builtin_stand_level, "set_builtin_stand_level",
       &BuiltInImageSettings::stand_level},
      {&BoardDesignSettings::set_builtin_box_level, "set_builtin_box_level",
       &BuiltInImageSettings::box_level},
  };
  // Sent and stored levels: below the limit, at it, one above it, and the largest value a uint8_t
  // can hold.
  const std::pair<std::uint8_t, std::uint8_t> levels[] = {{0, 0}, {9, 9}, {10, 10}, {11, 10}, {255, 10}};
  for (const Row& row : rows) {
    for (auto [sent, stored] : levels) {
      log::ScopedLogCapture capture;
      // The call below needs its parentheses, because a function call binds tighter than `.*`.
      BoardDesignSettings settings;
      (settings.*row.setter)(sent);
      BoardDesignSettings expected;
      expected.builtin_levels.*row.field = stored;
      // Converted to int because a uint8_t sent to a stream prints as a character.
      EXPECT_EQ(settings, expected) << row.name << " " << int(sent);
      EXPECT_EQ(setter_lines(capture),
                std::vector<std::string>{"BoardDesignSettings::" + row.name + ": " + std::to_string(sent)});
    }
  }
}

TEST(DesignSetters, PieceImageIsTheCustomPathSetterWithOneMoreLine) {
  // One capture spans both records, so the list below holds the two lines of set_piece_image, its
  // own first, followed by the single line of the direct call.
  log::ScopedLogCapture capture;
  BoardDesignSettings by_image;
  by_image.set_piece_image(fs::path("/p/駒.png"));
  BoardDesignSettings by_custom_path;
  by_custom_path.set_piece_custom_path(fs::path("/p/駒.png"));
  EXPECT_EQ(by_image, by_custom_path);
  // The setter writes the older `path` together with `custom_path`, although only the latter
  // reaches the file.
  EXPECT_EQ(by_image.piece_image.path, by_image.piece_image.custom_path);
  EXPECT_EQ(setter_lines(capture),
            (std::vector<std::string>{R"(BoardDesignSettings::set_piece_image: Some("/p/駒.png"))",
                                      R"(BoardDesignSettings::set_piece_custom_path: Some("/p/駒.png"))",
                                      R"(BoardDesignSettings::set_piece_custom_path: Some("/p/駒.png"))"}));
}

TEST(DesignSetters, TheThreePieceSettersKeepSourceAndFlagInStepAndTheCustomPath) {
  BoardDesignSettings settings;
  // Leaves the record on Custom with a path and `valid` false, all different from a fresh record,
  // so a later setter that reset any of them would be noticed.
  settings.set_piece_custom_path(fs::path("/sheet.png"));
  // Run after each change of source. It reads `settings` by reference and checks that the flag
  // equals is_built_in() and that the custom path and its `valid` have survived the change.
  const auto in_step = [&] {
    EXPECT_EQ(settings.piece_image.use_default, settings.piece_image.source.is_built_in());
    EXPECT_EQ(settings.piece_image.custom_path, fs::path("/sheet.png"));
    EXPECT_FALSE(settings.piece_image.valid);
  };
  // The calls alternate between built-in and Custom, so each of them has to move both the source
  // and the flag; a setter that updated only one would break the check.
  settings.set_piece_source(PieceImageSource());
  in_step();
  EXPECT_TRUE(settings.piece_image.source.is_built_in());
  settings.set_piece_use_default(false);
  in_step();
  EXPECT_FALSE(settings.piece_image.source.is_built_in());
  settings.set_piece_builtin_design(BuiltInPieceDesign::HitomojiWood);
  in_step();
  settings.set_piece_source(PieceImageSource(PieceImageSource::Custom{}));
  in_step();
  settings.set_piece_use_default(true);
  in_step();
  EXPECT_EQ(settings.piece_image.source, PieceImageSource());
}

// Builds a folder, a file, a link to that file and a link to nothing in a scratch folder, so that
// the existence test meets real entries.
class DesignExistence : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "folder");
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // test looks at it.
    std::ofstream(folder_ / "file.png") << "png";
    // The target comes first, the link second. "gone.png" is never created; a symbolic link may be
    // made without its target.
    fs::create_symlink(folder_ / "gone.png", folder_ / "dangling.png");
    fs::create_symlink(folder_ / "file.png", folder_ / "link.png");
    // The current folder belongs to the whole process, so a test that changes it would otherwise
    // affect the tests after it.
    previous_ = fs::current_path();
  }
  // Runs before the members are destroyed, so the process has left the scratch folder by the time
  // `scratch_` goes.
  void TearDown() override { fs::current_path(previous_); }
  // Must stay declared before `folder_`, whose initialiser calls scratch_.path(); members are
  // initialised in order of declaration.
  const tavum::testing::TempFolder scratch_;
  const fs::path folder_ = scratch_.path();
  fs::path previous_;
};

TEST_F(DesignExistence, AnyEntryFollowingLinksCountsAndEverythingElseIsMissing) {
  // The relative rows below are resolved against this folder.
  fs::current_path(folder_);
  // No path and an empty path differ: std::nullopt counts as existing, fs::path() as missing. The
  // last row goes below a regular file, where the query itself fails, and that too must come out
  // as missing rather than as an exception.
  const std::pair<std::optional<fs::path>, bool> rows[] = {
      {std::nullopt, true},
      {folder_ / "file.png", true},
      {folder_ / "folder", true},
      {folder_ / "missing.png", false},
      {folder_ / "dangling.png", false},
      {folder_ / "link.png", true},
      {fs::path(), false},
      {fs::path("file.png"), true},  // against the current folder
      {fs::path("folder/../missing.png"), false},
      {folder_ / "file.png" / "below", false},  // ENOTDIR
  };
  for (const auto& [path, exists] : rows) {
    EXPECT_EQ(image_path_exists(path), exists) << (path ? path->string() : "none");
    // The same row through a setter: `valid` must agree with the direct test, and the path is
    // stored just as given, with a relative one left relative and a missing one kept.
    BoardDesignSettings settings;
    settings.set_board_image(path);
    EXPECT_EQ(settings.board_image.valid, exists);
    EXPECT_EQ(settings.board_image.path, path);
  }
}

TEST_F(DesignExistence, RefreshTestsTheFourPathsAgainAndChangesNothingElse) {
  BoardDesignSettings fresh;
  // With no paths set, the four flags are true before and after, so a refresh leaves a fresh
  // record unchanged.
  fresh.refresh_validity();
  EXPECT_EQ(fresh, BoardDesignSettings{});

  BoardDesignSettings settings;
  settings.set_piece_custom_path(folder_ / "file.png");
  settings.set_piece_source(PieceImageSource());  // the custom path is re-tested whatever the source
  settings.set_board_image(folder_ / "link.png");
  settings.set_piece_stand_image(folder_ / "folder");
  settings.set_background_image(folder_ / "missing.png");
  // Returns the board to its built-in image but keeps the chosen path, so the refresh must still
  // test a file that is not being drawn.
  settings.set_board_use_default(true);
  EXPECT_TRUE(settings.piece_image.valid && settings.board_image.valid && settings.piece_stand_image.valid);
  EXPECT_FALSE(settings.background_image.valid);

  // Removing one file affects two images: the piece image names it directly and the board image
  // reaches it through "link.png".
  fs::remove(folder_ / "file.png");
  std::ofstream(folder_ / "missing.png") << "now here";
  // Opened only after the setters have run, since their Debug records would otherwise make the
  // final check fail.
  log::ScopedLogCapture capture;
  // Copied before the refresh and then edited by hand. The stand's flag is not touched, because
  // its folder still exists; paths, source, modes and use-default flags have to match the copy as
  // well.
  BoardDesignSettings expected = settings;
  settings.refresh_validity();
  expected.piece_image.valid = false;
  expected.board_image.valid = false;  // its link now dangles
  expected.background_image.valid = true;
  EXPECT_EQ(settings, expected);
  // Looks at the unfiltered records, so a line of any level or module written during the refresh
  // fails the test.
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace design_profiles_test
}  // namespace
}  // namespace tavum::app::state::design_profiles
