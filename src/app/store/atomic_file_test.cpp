#include "src/app/store/atomic_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace tavum::app::store
