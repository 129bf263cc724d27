// The migration mechanism on a file of its own with two steps: no settings file of the application has
// a step yet.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/app/store/store.hpp"
#include "src/app/store/test_support.hpp"

namespace tavum::app::store {
namespace {
namespace migration_test {

using json::JsonValue;
using log::Level;
using testing::json_of;
using testing::LogLine;
using testing::StoreFolder;
using testing::StoreLog;

// The content that both steps lead up to. A default Volume, level 5 and not muted, is what a load
// returns when migration or reading fails.
struct Volume {
  // Eight bits wide on purpose: a stored 300 passes both steps, which never look at the number,
  // and is refused only when the upgraded content is read into this type.
  std::uint8_t level = 5;
  bool muted = false;
  friend bool operator==(const Volume&, const Volume&) = default;
};

inline auto describe(json::type_tag<Volume>) {
  return json::record<Volume>({"Volume", "tests", ""}, json::field("level", &Volume::level),
                              json::field("muted", &Volume::muted));
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Volume's namespace; a
// failed comparison then prints the value as JSON text.
void PrintTo(const Volume& value, std::ostream* out) {
  *out << json::debug_text(value);
}

// v0 -> v1: the member "volume" became "level".
std::expected<JsonValue, std::string> rename_volume(JsonValue content) {
  // A step reports content it cannot upgrade as an error; the text after the version pair in the
  // expected log lines is this string.
  if (content.kind() != JsonValue::Kind::Object)
    return std::unexpected(std::string("content is not an object"));
  // Content without the old member passes through unchanged and still counts as upgraded.
  if (const JsonValue* volume = content.find("volume")) {
    // Copied before the erase, because `volume` points into `content` and the erase ends the
    // member it points to.
    JsonValue level = *volume;
    content.as_object().erase("volume");
    content.set("level", std::move(level));
  }
  return content;
}

// v1 -> v2: "muted" was added; content marked "locked" has no upgrade.
std::expected<JsonValue, std::string> add_muted(JsonValue content) {
  if (content.find("locked") != nullptr)
    return std::unexpected(std::string("locked content cannot be upgraded"));
  // A value already present wins over the default: the row without a version stores true and loads
  // as Volume{3, true}.
  if (content.find("muted") == nullptr) content.set("muted", JsonValue(false));
  return content;
}

// The position is the version a step upgrades from, and the number of steps is the current
// version, here 2. A v1 file therefore starts at the second entry, and swapping entries would
// break stored files.
constexpr StoreMigration kSteps[] = {&rename_volume, &add_muted};
constexpr StoreFile kVolumeStore{"volume.json", "volume", kSteps};

// Every row expects this same name, which holds only while the fixture's clock gives this time and
// no earlier copy has taken the name.
constexpr std::string_view kInvalidCopy = "volume.json.invalid-20261201T090507Z";

struct MigrationCase {
  std::string_view name;
  std::string file;
  Volume loaded;
  // Compared as a whole and in order, so an empty list asserts that the load logs nothing.
  std::vector<LogLine> load_log;
  // The file right after the load: none when it is left as it was.
  std::optional<std::string> after_load;
  std::vector<LogLine> save_log;  // of the next save of Volume{9, true}
  // True in just the rows whose load fell back to the default: there the next save would otherwise
  // destroy content nobody could read.
  bool copy_kept;
};

// Names the whole way to the current version and is logged before the first step runs, so rows
// that fail on a step expect it too.
const std::string kMigrating0 = "Migrating store volume.json from v0 to v2";
const std::string kMigrating1 = "Migrating store volume.json from v1 to v2";

TEST_F(StoreFolder, MigrationTable) {
  const MigrationCase cases[] = {
      {"two steps",
       R"({"_version":0,"volume":{"volume":3},"other":1})",
       Volume{3, false},
       {{Level::Info, kMigrating0}},
       R"({"_version":2,"volume":{"level":3,"muted":false},"other":1})",
       {},
       false},
      {"no version counts as v0",
       R"({"volume":{"volume":3,"muted":true}})",
       Volume{3, true},
       {{Level::Info, kMigrating0}},
       R"({"_version":2,"volume":{"level":3,"muted":true}})",
       {},
       false},
      {"the last step only",
       R"({"_version":1,"volume":{"level":4}})",
       Volume{4, false},
       {{Level::Info, kMigrating1}},
       R"({"_version":2,"volume":{"level":4,"muted":false}})",
       {},
       false},
      {"current content",
       R"({"_version":2,"volume":{"level":4,"muted":true}})",
       Volume{4, true},
       {},
       std::nullopt,
       {},
       false},
      {"the second step fails",
       R"({"_version":0,"volume":{"volume":3,"locked":true}})",
       Volume{},
       {{Level::Info, kMigrating0},
        {Level::Error, "Migration failed for volume.json (v1 -> v2): locked content cannot be upgraded"}},
       std::nullopt,
       {{Level::Warn,
         fmt::format("Store volume.json could not be migrated (v1 -> v2: locked content cannot be "
                     "upgraded); kept it as {} before saving over it",
                     kInvalidCopy)}},
       true},
      {"the first step fails",
       R"({"_version":0,"volume":3})",
       Volume{},
       {{Level::Info, kMigrating0},
        {Level::Error, "Migration failed for volume.json (v0 -> v1): content is not an object"}},
       std::nullopt,
       {{Level::Warn,
         fmt::format("Store volume.json could not be migrated (v0 -> v1: content is not an object); "
                     "kept it as {} before saving over it",
                     kInvalidCopy)}},
       true},
      {"upgraded content that does not read is not written",
       R"({"_version":0,"volume":{"volume":300}})",
       Volume{},
       {{Level::Info, kMigrating0},
        {Level::Warn,
         "Failed to deserialize volume.json after migration: invalid value: integer `300`, expected u8"}},
       std::nullopt,
       {{Level::Warn,
         fmt::format("Store volume.json holds content that cannot be read (invalid value: integer "
                     "`300`, expected u8); kept it as {} before saving over it",
                     kInvalidCopy)}},
       true},
  };
  for (const MigrationCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A copy left by an earlier row would push the next one to a name ending in "-2" and upset the
    // file count.
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    write("volume.json", row.file);
    // An opened store answers from memory, so without a fresh start the load could miss the file
    // just written.
    restart();
    {
      StoreLog log;
      EXPECT_EQ(load_from_store<Volume>(plugin(), kVolumeStore), row.loaded);
      EXPECT_EQ(log.lines(), row.load_log);
    }
    if (row.after_load) {
      // Compared as parsed JSON, since the store may lay out the text differently; an untouched
      // file is compared byte for byte below.
      EXPECT_EQ(json_of(read("volume.json").value_or("")), json_of(*row.after_load));
    } else {
      EXPECT_EQ(read("volume.json"), row.file);
    }
    {
      StoreLog log;
      ASSERT_TRUE(save_to_store(plugin(), kVolumeStore, Volume{9, true}).has_value());
      EXPECT_EQ(log.lines(), row.save_log);
    }
    // Left without its closing brace so that "other" can be appended; the comparison adds the
    // brace. The version is 2 even where the load left a v0 file alone.
    std::string expected_after_save = R"({"_version":2,"volume":{"level":9,"muted":true})";
    if (row.file.find(R"("other":1)") != std::string::npos) expected_after_save += R"(,"other":1)";
    EXPECT_EQ(json_of(read("volume.json").value_or("")), json_of(expected_after_save + "}"));
    if (row.copy_kept) {
      EXPECT_EQ(read(kInvalidCopy), row.file);
    }
    // Besides the store and its possible copy, no temporary file may remain.
    EXPECT_EQ(files().size(), row.copy_kept ? 2U : 1U);
  }
}

// The upgraded content cannot be written back: the load goes on with it, and so does the process.
TEST_F(StoreFolder, AFailedSaveAfterMigrationKeepsTheUpgradedValue) {
  const std::string original = R"({"_version":0,"volume":{"volume":3}})";
  write("volume.json", original);
  // The store is read at its first open; then the folder turns into a regular file.
  ASSERT_TRUE(plugin().open("volume.json").has_value());
  // From here on each write fails while making the folder, but the content read by the open above
  // is still in memory.
  replace_folder_with_regular_file();
  {
    StoreLog log;
    EXPECT_EQ(load_from_store<Volume>(plugin(), kVolumeStore), (Volume{3, false}));
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{
                  {Level::Info, kMigrating0},
                  {Level::Warn,
                   fmt::format("Failed to save migrated store volume.json: cannot create the folder {}: "
                               "Not a directory",
                               folder().string())}}));
  }
  // The store's memory holds the upgraded content at the current version: no second migration.
  StoreLog log;
  // The file can no longer be read, so level 3 comes from memory; the empty log also shows that
  // the failed write is not tried again.
  EXPECT_EQ(load_from_store<Volume>(plugin(), kVolumeStore), (Volume{3, false}));
  EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

}  // namespace migration_test
}  // namespace
}  // namespace tavum::app::store
