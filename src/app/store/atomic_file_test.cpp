#include "src/app/store/atomic_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tavum_log/log.hpp"
#include "tavum_testing/file_size_limit.hpp"

#include "src/app/store/test_support.hpp"

namespace tavum::app::store {
namespace {
namespace atomic_file_test {

using testing::StoreFolder;
namespace fs = std::filesystem;

// A name that leads through a regular file names nothing; a folder in a file's place cannot be read.
TEST_F(StoreFolder, ReadingTellsMissingFilesFromUnreadableOnes) {
  write("plain", "text");
  EXPECT_EQ(std::get<std::string>(read_whole_file(folder() / "plain")), "text");
  EXPECT_TRUE(std::holds_alternative<FileMissing>(read_whole_file(folder() / "absent")));
  EXPECT_TRUE(std::holds_alternative<FileMissing>(read_whole_file(folder() / "plain" / "below")));
  EXPECT_TRUE(std::holds_alternative<FileUnreadable>(read_whole_file(folder())));
}

// A replacement that cannot be renamed into place leaves the old entry and no temporary file.
TEST_F(StoreFolder, AFailedReplacementLeavesNothingBehind) {
  std::filesystem::create_directories(folder() / "busy" / "inside");
  auto failed = replace_file_atomically(folder() / "busy", "new");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("cannot rename ")) << failed.error();
  EXPECT_EQ(files(), std::vector<std::string>{"busy"});

  ASSERT_TRUE(replace_file_atomically(folder() / "plain", "old").has_value());
  ASSERT_TRUE(replace_file_atomically(folder() / "plain", "new").has_value());
  EXPECT_EQ(read("plain"), "new");
  EXPECT_EQ(files(), (std::vector<std::string>{"busy", "plain"}));
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The replaced file's permission bits survive the rename of its replacement: a private record stays
// private, a read-only one keeps its bits.
TEST_F(StoreFolder, AReplacementKeepsTheReplacedFilesPermissions) {
  const mode_t modes[] = {0600, 0640, 0644, 0444, 0755};
  for (mode_t mode : modes) {
    write("record.kif", "old");
    ASSERT_EQ(::chmod((folder() / "record.kif").c_str(), mode), 0);
    ASSERT_TRUE(replace_file(folder() / "record.kif", "new", {.create_folders = false}).has_value()) << mode;
    EXPECT_EQ(read("record.kif"), "new");
    EXPECT_EQ(mode_of(folder() / "record.kif"), mode);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(replace_file(folder() / "fresh.kif", "new").has_value());
  EXPECT_EQ(mode_of(folder() / "fresh.kif"), 0666 & ~mask);
}

// Settings may hold what only their user should read: the folders made for them are 0700 and new
// files 0600, whatever the umask, as the log's are; a file the user opened up keeps its bits.
TEST_F(StoreFolder, SettingsFilesAndTheirNewFoldersAreTheUsersAlone) {
  const mode_t mask = ::umask(0);
  const fs::path data = scratch() / "home" / "share" / "tavum";
  auto written = replace_file_atomically(data / "display_settings.json", "{}");
  auto copied = keep_file_copy(data / "display_settings.json", "invalid", std::chrono::system_clock::now());
  auto in_old_folder = replace_file_atomically(folder() / "recent_files.json", "{}");
  ::umask(mask);
  ASSERT_TRUE(written.has_value()) << written.error();
  ASSERT_TRUE(in_old_folder.has_value()) << in_old_folder.error();
  ASSERT_TRUE(copied.has_value() && copied->has_value());
  for (const fs::path& made : {scratch() / "home", scratch() / "home" / "share", data}) EXPECT_EQ(mode_of(made), 0700u) << made;
  EXPECT_EQ(mode_of(data / "display_settings.json"), 0600u);
  EXPECT_EQ(mode_of(**copied), 0600u);
  EXPECT_EQ(mode_of(folder() / "recent_files.json"), 0600u);

  ASSERT_EQ(::chmod((data / "display_settings.json").c_str(), 0644), 0);
  ASSERT_TRUE(replace_file_atomically(data / "display_settings.json", "{\"a\":1}").has_value());
  EXPECT_EQ(mode_of(data / "display_settings.json"), 0644u);
}

// A record goes only into a folder that exists; the failure carries the system's error for the
// user's wording.
TEST_F(StoreFolder, ARecordIsNeverSavedIntoAFolderMadeForIt) {
  auto refused = replace_file(folder() / "missing" / "a.kif", "text", {.create_folders = false});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(std::filesystem::exists(folder() / "missing"));
  ASSERT_TRUE(replace_file(folder() / "made" / "a.kif", "text").has_value());
  EXPECT_EQ(read("made/a.kif"), "text");
}

// A write that the system refuses part-way (here the file-size limit) leaves the old file byte for
// byte and no temporary file.
TEST_F(StoreFolder, AFailedWriteLeavesTheOldFileWhole) {
  const std::string old_bytes = "old record\n\x82\xa0";
  write("record.kif", old_bytes);
  for (bool exclusive : {false, true}) {
    auto failed = [&] {
      const tavum::testing::FileSizeLimit full_disk(4096);
      return replace_file(folder() / "record.kif", std::string(64 * 1024, 'x'),
                          {.create_folders = false, .exclusive_temporary = exclusive});
    }();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().error, std::errc::file_too_large);
    EXPECT_TRUE(failed.error().message.starts_with("cannot write ")) << failed.error().message;
    EXPECT_EQ(read("record.kif"), old_bytes);
    EXPECT_EQ(files(), std::vector<std::string>{"record.kif"});
  }
}

// Overlapping saves of one record each write a temporary file of their own.
TEST_F(StoreFolder, ExclusiveTemporariesNeverShareAName) {
  const std::string taken = fmt::format("record.kif.tmp-{}-1", ::getpid());
  write(taken, "another save's bytes");
  ASSERT_TRUE(replace_file(folder() / "record.kif", "mine", {.create_folders = false, .exclusive_temporary = true})
                  .has_value());
  EXPECT_EQ(read(taken), "another save's bytes");
  EXPECT_EQ(read("record.kif"), "mine");
  EXPECT_EQ(files(), (std::vector<std::string>{"record.kif", taken}));
}

pid_t finished_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A save killed between writing and renaming leaves its temporary file; the next start removes it,
// and only it: the temporaries of running processes and files that merely look alike stay.
TEST_F(StoreFolder, TemporariesOfSavesThatDiedAreRemovedAtStart) {
  const pid_t dead = finished_process();
  write("layout_prefs.json", "{}");
  const std::vector<std::string> kept = {
      "layout_prefs.json",
      fmt::format("layout_prefs.json.tmp-{}", ::getpid()),
      "layout_prefs.json.tmp-1",
      "layout_prefs.json.tmp-x1",
      fmt::format("display_settings.json.tmp-{}", dead),
  };
  for (const auto& name : kept) write(name, "{}");
  write(fmt::format("layout_prefs.json.tmp-{}", dead), R"({"half":)");
  log::ScopedLogCapture capture;
  ASSERT_TRUE(plugin().open("layout_prefs.json").has_value());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files(), expected);
  EXPECT_TRUE(capture.contains(log::Level::Info, fmt::format("Removed layout_prefs.json.tmp-{}", dead)));
}

}  // namespace atomic_file_test
}  // namespace
}  // namespace tavum::app::store
