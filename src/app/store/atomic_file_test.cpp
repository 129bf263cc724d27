#include "src/app/store/atomic_file.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tavum_log/log.hpp"

#include "src/app/store/test_support.hpp"

namespace tavum::app::store {
namespace {

using testing::StoreFolder;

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

}  // namespace
}  // namespace tavum::app::store
