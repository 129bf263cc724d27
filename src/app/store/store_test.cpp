/*
 * Runs load_settings and save_settings against real files and checks the values returned, the log
 * records and what the folder holds afterwards. A store reads its file once, so a file is written
 * before the plugin first opens it, and restart() comes where the next open must read from disk
 * again. Expected records are compared word for word, so the helpers that build them must change
 * along with the messages.
 */
#include "src/app/store/store.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/app/state/settings_files.hpp"
#include "src/app/store/test_support.hpp"

namespace tavum::app::state::display_settings {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// DisplaySettings itself; a failed comparison then prints the settings as JSON text.
inline void PrintTo(const DisplaySettings& value, std::ostream* out) { *out << json::debug_text(value); }
}  // namespace tavum::app::state::display_settings

namespace tavum::app::store {
namespace {
namespace store_test {

using contents::DisplaySettings;
using log::Level;
using testing::json_of;
using testing::LogLine;
using testing::StoreFolder;
using testing::StoreLog;

constexpr std::string_view kStoredContent =
    R"({"animation_enabled":false,"animation_duration":0.5,"piece_sound_volume":2})";
// Differs from the defaults (true, about 0.15, 5) in each field, so a load that fell back to the
// defaults cannot pass for one that read the file. 0.5 here and 0.25 below are exact in binary,
// which lets == compare them.
const DisplaySettings kStored{false, 0.5, 2};
const DisplaySettings kChanged{false, 0.25, 7};
constexpr std::string_view kChangedContent =
    R"({"animation_enabled":false,"animation_duration":0.25,"piece_sound_volume":7})";

// The file a save of kChanged writes, with the members `others` (",\"name\":value...") kept.
std::string saved_file(std::string_view others = "") {
  // Doubled braces print as single ones. `others` lands right before the closing brace, so it must
  // be empty or begin with a comma. The version written is 0 whatever the original file said.
  return fmt::format(R"({{"_version":0,"settings":{}{}}})", kChangedContent, others);
}

// `envelope_head` lands right after the opening brace, so it must be empty or end with a comma:
// "_version":4, gives {"_version":4,"settings":{...}}.
std::string with_content(std::string_view envelope_head) {
  return fmt::format(R"({{{}"settings":{}}})", envelope_head, kStoredContent);
}

// The time in the name is the one the plugin's clock gives, so these names match only while the
// test folder runs the plugin on a fixed clock.
constexpr std::string_view kStoreInvalidCopy = "display_settings.json.invalid-20261201T090507Z";
constexpr std::string_view kFutureCopy = "display_settings.json.future-v4-20261201T090507Z";

std::string kept_as(std::string_view description, std::string_view copy) {
  return fmt::format("{}; kept it as {} before saving over it", description, copy);
}
std::string unreadable(std::string_view reason) {
  return fmt::format("Failed to deserialize display_settings.json after migration: {}", reason);
}
std::string cannot_read_content(std::string_view reason) {
  return kept_as(fmt::format("Store display_settings.json holds content that cannot be read ({})", reason),
                 kStoreInvalidCopy);
}
std::string cannot_read_file(std::string_view reason) {
  return kept_as(fmt::format("Store display_settings.json could not be read ({})", reason), kStoreInvalidCopy);
}
// Logged when the file is opened, before any save. In the reasons, the column is the number of
// characters read: the cut-off text in the table is 28 long, and the empty file gives 0.
std::string cannot_read_file_at_load(std::string_view reason) {
  return fmt::format("Store display_settings.json could not be read ({}); using the defaults until it is saved again",
                     reason);
}
// Logged by a load only if there is content to try: the row with version 4 and no content loads
// silently, yet its save still keeps the file.
const std::string kFutureWarning =
    "Store display_settings.json has future version 4 (current: 0), attempting parse";
// In the row where the version is 4 and the content does not read either, this is the sole save
// record. The first request to keep the file wins, so the copy is labelled future-v4 and none is
// labelled invalid.
const std::string kFutureKept =
    kept_as("Store display_settings.json has future version 4 (current: 0)", kFutureCopy);

// One row goes through a load, a save of kChanged and a restart. No `file` and an empty one are
// different cases: a missing file loads the defaults silently and leaves no copy, while an empty
// one fails to parse, is reported and is kept.
struct StoreCase {
  std::string_view name;
  std::optional<std::string> file;  // none: there is no file
  DisplaySettings loaded;
  std::vector<LogLine> load_log;
  std::string saved;  // the file after kChanged is saved
  std::vector<LogLine> save_log;
  std::optional<std::string_view> copy;  // the name under which the original file is kept
};

// Every way a file can be found at the first load, what the load gives and logs, and what the next save
// leaves in the folder.
TEST_F(StoreFolder, DisplaySettingsFileTable) {
  const std::string invalid_string = R"(invalid type: string "loud", expected struct DisplaySettings)";
  // A version that is not a plain unsigned number ("1", 1.5, 1e0, -2, null, true) gives the same
  // result as no version at all: the content is read as it stands, nothing is logged and no copy
  // is kept. Members beside the version and the content survive a save, even when the content
  // itself is replaced because it did not read. The array form [false,0.5,2] lists the fields in
  // order and counts as readable, so its file is rewritten as an object without a copy.
  const StoreCase cases[] = {
      {"no file", std::nullopt, DisplaySettings{}, {}, saved_file(), {}, std::nullopt},
      {"text that is not JSON",
       R"({"_version": 0, "settings": )",
       DisplaySettings{},
       {{Level::Warn, cannot_read_file_at_load("not JSON: EOF while parsing a value at line 1 column 28")}},
       saved_file(),
       {{Level::Warn, cannot_read_file("not JSON: EOF while parsing a value at line 1 column 28")}},
       kStoreInvalidCopy},
      {"an empty file",
       "",
       DisplaySettings{},
       {{Level::Warn, cannot_read_file_at_load("not JSON: EOF while parsing a value at line 1 column 0")}},
       saved_file(),
       {{Level::Warn, cannot_read_file("not JSON: EOF while parsing a value at line 1 column 0")}},
       kStoreInvalidCopy},
      {"a top-level array",
       fmt::format("[0, {}]", kStoredContent),
       DisplaySettings{},
       {{Level::Warn, cannot_read_file_at_load("the top level is an array, not an object")}},
       saved_file(),
       {{Level::Warn, cannot_read_file("the top level is an array, not an object")}},
       kStoreInvalidCopy},
      {"only the version", R"({"_version": 0})", DisplaySettings{}, {}, saved_file(), {}, std::nullopt},
      {"no version", with_content(""), kStored, {}, saved_file(), {}, std::nullopt},
      {"a version string", with_content(R"("_version":"1",)"), kStored, {}, saved_file(), {}, std::nullopt},
      {"a version with a fraction",
       with_content(R"("_version":1.5,)"),
       kStored,
       {},
       saved_file(),
       {},
       std::nullopt},
      {"a version with an exponent",
       with_content(R"("_version":1e0,)"),
       kStored,
       {},
       saved_file(),
       {},
       std::nullopt},
      {"a negative version", with_content(R"("_version":-2,)"), kStored, {}, saved_file(), {}, std::nullopt},
      {"a null version", with_content(R"("_version":null,)"), kStored, {}, saved_file(), {}, std::nullopt},
      {"a boolean version", with_content(R"("_version":true,)"), kStored, {}, saved_file(), {}, std::nullopt},
      {"a future version",
       with_content(R"("_version":4,)"),
       kStored,
       {{Level::Warn, kFutureWarning}},
       saved_file(),
       {{Level::Warn, kFutureKept}},
       kFutureCopy},
      {"a future version without content",
       R"({"_version":4})",
       DisplaySettings{},
       {},
       saved_file(),
       {{Level::Warn, kFutureKept}},
       kFutureCopy},
      {"a future version with content that does not read",
       R"({"_version":4,"settings":"loud"})",
       DisplaySettings{},
       {{Level::Warn, kFutureWarning}, {Level::Warn, unreadable(invalid_string)}},
       saved_file(),
       {{Level::Warn, kFutureKept}},
       kFutureCopy},
      {"content that is a string",
       R"({"_version":0,"settings":"loud"})",
       DisplaySettings{},
       {{Level::Warn, unreadable(invalid_string)}},
       saved_file(),
       {{Level::Warn, cannot_read_content(invalid_string)}},
       kStoreInvalidCopy},
      {"content that is null",
       R"({"_version":0,"settings":null})",
       DisplaySettings{},
       {{Level::Warn, unreadable("invalid type: null, expected struct DisplaySettings")}},
       saved_file(),
       {{Level::Warn, cannot_read_content("invalid type: null, expected struct DisplaySettings")}},
       kStoreInvalidCopy},
      {"content without a required field",
       R"({"_version":0,"settings":{"animation_enabled":false,"animation_duration":0.5}})",
       DisplaySettings{},
       {{Level::Warn, unreadable("missing field `piece_sound_volume`")}},
       saved_file(),
       {{Level::Warn, cannot_read_content("missing field `piece_sound_volume`")}},
       kStoreInvalidCopy},
      {"content with a value out of range",
       R"({"_version":0,"settings":{"animation_enabled":false,"animation_duration":0.5,"piece_sound_volume":300}})",
       DisplaySettings{},
       {{Level::Warn, unreadable("invalid value: integer `300`, expected u8")}},
       saved_file(),
       {{Level::Warn, cannot_read_content("invalid value: integer `300`, expected u8")}},
       kStoreInvalidCopy},
      {"content in the array form",
       R"({"_version":0,"settings":[false,0.5,2]})",
       kStored,
       {},
       saved_file(),
       {},
       std::nullopt},
      {"a third member",
       with_content(R"("window":{"x":[1,2]},"_version":0,)"),
       kStored,
       {},
       saved_file(R"(,"window":{"x":[1,2]})"),
       {},
       std::nullopt},
      {"a third member beside content that does not read",
       R"({"_version":0,"settings":"loud","note":"kept"})",
       DisplaySettings{},
       {{Level::Warn, unreadable(invalid_string)}},
       saved_file(R"(,"note":"kept")"),
       {{Level::Warn, cannot_read_content(invalid_string)}},
       kStoreInvalidCopy},
  };
  for (const StoreCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Copies left by the row before would show up in files(), and one with the same name would
    // push this row's copy to a -2 suffix.
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    if (row.file) write("display_settings.json", *row.file);
    // Comes after the write: the stores of the old plugin would still hold the members of the
    // previous row.
    restart();
    {
      StoreLog log;
      EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), row.loaded);
      EXPECT_EQ(log.lines(), row.load_log);
    }
    {
      StoreLog log;
      EXPECT_TRUE(save_settings(plugin(), kChanged).has_value());
      EXPECT_EQ(log.lines(), row.save_log);
    }
    // Parsed before comparing, because save writes indented text with a final newline and the
    // expected text is compact.
    EXPECT_EQ(json_of(read("display_settings.json").value_or("")), json_of(row.saved));
    std::vector<std::string> expected_files = {"display_settings.json"};
    if (row.copy) {
      expected_files.emplace_back(*row.copy);
      EXPECT_EQ(read(*row.copy), row.file) << "the copy holds the file as it was";
    }
    // The whole listing is compared, so an unexpected copy or a temporary left by the save fails
    // the row.
    EXPECT_EQ(files(), expected_files);
    // This process sees what it set; the next one reads it back from the file without a word.
    EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), kChanged);
    restart();
    StoreLog log;
    EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), kChanged);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
  }
}

// A second process that finds an invalid file in the same second keeps it under a name of its own.
TEST_F(StoreFolder, CopiesKeptInTheSameSecondGetNamesOfTheirOwn) {
  // Each run puts an invalid file back and restarts, so that the save opens it afresh. The first
  // copy takes the plain name; the second finds it taken and gets -2, so the numbering starts at
  // 2.
  for (int run = 0; run < 2; ++run) {
    write("display_settings.json", "not json");
    restart();
    ASSERT_TRUE(save_settings(plugin(), kChanged).has_value());
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"display_settings.json", std::string(kStoreInvalidCopy),
                                               std::string(kStoreInvalidCopy) + "-2"}));
}

// explorer.json is loaded only when the interface asks; a save before that still keeps what the file
// held when this version cannot read it.
TEST_F(StoreFolder, ASaveBeforeAnyLoadKeepsContentThatDoesNotRead) {
  // Well-formed JSON whose `Tree` is not a known display mode, so opening succeeds and the trouble
  // shows only when the save examines the old content.
  const std::string original =
      R"({"_version":0,"state":{"working_folder":null,"display_mode":"Tree","sort_type":"NameAsc"}})";
  write("explorer.json", original);
  StoreLog log;
  contents::PersistedExplorer explorer;
  explorer.working_folder = "/records";
  ASSERT_TRUE(save_settings(plugin(), explorer).has_value());
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{
                {Level::Warn,
                 "Store explorer.json holds content that cannot be read (unknown variant `Tree`, "
                 "expected `KifuOnly` or `All`); kept it as explorer.json.invalid-20261201T090507Z "
                 "before saving over it"}}));
  EXPECT_EQ(read("explorer.json.invalid-20261201T090507Z"), original);
  // display_mode comes out as All, the default of the saved value; nothing of the old state is
  // merged in.
  EXPECT_EQ(
      json_of(read("explorer.json").value_or("")),
      json_of(
          R"({"_version":0,"state":{"working_folder":"/records","display_mode":"All","sort_type":"NameAsc"}})"));
}

// First start: every file loads as its default without a word; the first save of each creates the
// folder and the file.
TEST_F(StoreFolder, FirstStartGivesTheDefaultsAndTheFirstSavesCreateTheFiles) {
  struct Row {
    std::string_view file;
    std::expected<void, SaveError> (*load_and_save)(StorePlugin&);
    std::string_view data_key;
    std::string_view saved_default;
  };
  // The board design's default, as its own JSON form writes it.
  const std::string board_default = *json::serialize(contents::BoardDesignSettings{});
  // The data key differs from file to file and may repeat inside the content: recent_files.json
  // becomes {"_version":0,"recent":{"recent":[]}}. The long animation_duration is 0.15 in single
  // precision written out as a double; a plain 0.15 would not compare equal.
  const Row rows[] = {
      {"layout_prefs.json", [](StorePlugin& p) { return save_settings(p, load_settings<contents::LayoutPrefs>(p)); },
       "layout_prefs",
       R"({"window_width":null,"window_height":null,"sidebar_ratio":null,"board_pane_split_ratio":null,
           "graph_expanded":null,"diagram_expanded":null,"diagram_zoom":null,"diagram_direction":null,
           "graph_panel_split_ratio":null,"diagram_panel_split_ratio":null})"},
      {"recent_files.json", [](StorePlugin& p) { return save_settings(p, load_settings<contents::RecentFiles>(p)); },
       "recent", R"({"recent":[]})"},
      {"file_settings.json", [](StorePlugin& p) { return save_settings(p, load_settings<contents::FileSettings>(p)); },
       "settings", R"({"auto_save_enabled":false,"confirm_analysis_overwrite":false})"},
      {"explorer.json", [](StorePlugin& p) { return save_settings(p, load_settings<contents::PersistedExplorer>(p)); },
       "state", R"({"working_folder":null,"display_mode":"All","sort_type":"NameAsc"})"},
      {"engine_profiles.json",
       [](StorePlugin& p) { return save_settings(p, load_settings<contents::PersistedEngineProfiles>(p)); }, "profiles",
       R"({"profiles":[]})"},
      {"display_settings.json",
       [](StorePlugin& p) { return save_settings(p, load_settings<contents::DisplaySettings>(p)); }, "settings",
       R"({"animation_enabled":true,"animation_duration":0.15000000596046448,"piece_sound_volume":5})"},
      {"advanced_settings.json",
       [](StorePlugin& p) { return save_settings(p, load_settings<contents::AdvancedSettings>(p)); }, "settings",
       R"({"advanced_mode":false,"log_level":"Info","threshold_even":300,"threshold_advantage":800,
           "threshold_superior":1500,"win_rate_constant":600.0})"},
      {"board_design.json",
       [](StorePlugin& p) { return save_settings(p, load_settings<contents::BoardDesignSettings>(p)); }, "settings",
       board_default},
  };
  std::filesystem::remove_all(folder());
  StoreLog log;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ASSERT_TRUE(row.load_and_save(plugin()).has_value());
    EXPECT_EQ(json_of(read(row.file).value_or("")),
              json_of(fmt::format(R"({{"_version":0,"{}":{}}})", row.data_key, row.saved_default)));
  }
  EXPECT_EQ(log.lines(), std::vector<LogLine>{});
  EXPECT_EQ(files().size(), std::size(rows));
}

// The board design and the engine profiles keep every member of their owners' forms: what a file
// holds comes back from a load and goes out again with the next save.
TEST_F(StoreFolder, RichContentsKeepEveryMemberTheyRead) {
  contents::BoardDesignSettings changed;
  changed.board_image.display_mode = state::design_profiles::ImageDisplayMode::Center;
  changed.background_image.path = std::filesystem::path("/images/bg.png");
  changed.show_board_numbers = false;
  changed.arrow.display_mode = state::design_profiles::ArrowDisplayMode::PrimaryOnly;
  const std::string board = *json::serialize(changed);
  const std::string_view profiles = R"({"profiles":[{"id":"p1","name":"one","path":"/usr/games/gpsshogi",
      "option_values":{"Hash":{"Int":256},"Ponder":{"Bool":true}}}]})";
  write("board_design.json", fmt::format(R"({{"_version":0,"settings":{}}})", board));
  write("engine_profiles.json", fmt::format(R"({{"_version":0,"profiles":{}}})", profiles));
  StoreLog log;
  // An equal value still counts as a change in StoreContents::set, so a save after it writes the
  // file again instead of finding nothing to do.
  ASSERT_TRUE(save_settings(plugin(), load_settings<contents::BoardDesignSettings>(plugin())).has_value());
  ASSERT_TRUE(save_settings(plugin(), load_settings<contents::PersistedEngineProfiles>(plugin())).has_value());
  EXPECT_EQ(log.lines(), std::vector<LogLine>{});
  EXPECT_EQ(*json_of(*read("board_design.json")).find("settings"), json_of(board));
  EXPECT_EQ(*json_of(*read("engine_profiles.json")).find("profiles"), json_of(profiles));
}

// A failed write (the data folder became a regular file) reports the failure to the caller; the store's
// memory keeps the new value, and a later save writes it once the folder is back.
TEST_F(StoreFolder, AFailedWriteKeepsTheValueInMemoryAndReportsTheError) {
  write("display_settings.json", fmt::format(R"({{"_version":0,"settings":{}}})", kStoredContent));
  // The load must come before the folder goes: it makes the plugin read the file and keep the
  // store, which later calls then use.
  ASSERT_EQ(load_settings<contents::DisplaySettings>(plugin()), kStored);
  replace_folder_with_regular_file();
  // The parent of the settings file is now a regular file, so creating the folder fails before any
  // text is written.
  const std::string reason = fmt::format("cannot create the folder {}: Not a directory", folder().string());
  {
    StoreLog log;
    auto saved = save_settings(plugin(), kChanged);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), (SaveError(SaveError::Write{reason})));
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{Level::Warn, "Failed to save store display_settings.json: " + reason}}));
  }
  // The value was set before the write was tried and is not taken back, so memory is now ahead of
  // the disk.
  EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), kChanged);
  // Removes the regular file that took the folder's place. The new folder starts empty, so what is
  // read at the end can only come from the save below.
  std::filesystem::remove(folder());
  std::filesystem::create_directories(folder());
  ASSERT_TRUE(save_settings(plugin(), kChanged).has_value());
  EXPECT_EQ(json_of(read("display_settings.json").value_or("")), json_of(saved_file()));
}

// A value without a JSON form (a path that is not UTF-8) is neither set nor written, and nothing is
// logged; the caller learns of it.
TEST_F(StoreFolder, AValueWithoutAJsonFormChangesNothing) {
  const contents::RecentFiles first{{"/records/a.kif"}};
  ASSERT_TRUE(save_settings(plugin(), first).has_value());
  const std::optional<std::string> before = read("recent_files.json");
  StoreLog log;
  // The byte 0xFF never occurs in UTF-8. One bad path fails the whole list, although the second
  // path is fine.
  auto saved = save_settings(plugin(), contents::RecentFiles{{"/records/\xff.kif", "/records/a.kif"}});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), (SaveError(SaveError::Serialize{"path contains invalid UTF-8 characters"})));
  EXPECT_EQ(log.lines(), std::vector<LogLine>{});
  // Compared as raw text, since the file must not even be rewritten; the load after it checks the
  // value in memory.
  EXPECT_EQ(read("recent_files.json"), before);
  EXPECT_EQ(load_settings<contents::RecentFiles>(plugin()), first);
}

// Without a data folder the store cannot be set up: loads give the default, saves report it.
TEST_F(StoreFolder, WithoutADataFolderLoadsGiveTheDefaultAndSavesFail) {
  // Empty options leave `data_folder` as none, so each open fails before the name is looked at or
  // the disk is touched.
  StorePlugin homeless(StorePluginOptions{});
  const std::string reason = "the data folder cannot be determined (neither XDG_DATA_HOME nor HOME is set)";
  StoreLog log;
  EXPECT_EQ(load_settings<contents::DisplaySettings>(homeless), DisplaySettings{});
  auto saved = save_settings(homeless, kChanged);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), (SaveError(SaveError::Open{reason})));
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{
                {Level::Warn, "Failed to open store display_settings.json: " + reason},
                {Level::Warn, "Failed to open store display_settings.json for saving: " + reason}}));
}

// A copy saved late with the revision taken when it was made never replaces a newer one.
TEST_F(StoreFolder, AnOlderRevisionSavedLateLeavesTheNewerValue) {
  // Taken in order but saved the other way round: with revisions 1 and 2, the value of 2 is set
  // first, and 1 is then refused because 2 > 1.
  const SaveRevision older = plugin().next_revision();
  const SaveRevision newer = plugin().next_revision();
  ASSERT_TRUE(save_settings(plugin(), kChanged, newer).has_value());
  // Being refused is not a failure: the save still reports success, as the store holds something
  // newer.
  ASSERT_TRUE(save_settings(plugin(), kStored, older).has_value());
  EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), kChanged);
  EXPECT_EQ(json_of(read("display_settings.json").value_or("")), json_of(saved_file()));
  // A save without a revision is the newest at its call.
  ASSERT_TRUE(save_settings(plugin(), kStored).has_value());
  EXPECT_EQ(load_settings<contents::DisplaySettings>(plugin()), kStored);
}

}  // namespace store_test
}  // namespace
}  // namespace tavum::app::store
