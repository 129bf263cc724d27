#include "src/util/regular_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tavum_testing/temp_folder.hpp"

namespace tavum::util {
namespace {
namespace regular_file_test {

namespace fs = std::filesystem;
using Kind = RegularFileFailure::Kind;

class RegularFile : public ::testing::Test {
 protected:
  fs::path put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }

  const tavum::testing::TempFolder scratch_;
  const fs::path folder_ = scratch_.path();
};

// Each of these answered at once; before, a FIFO waited for a writer that never came and /dev/zero
// filled memory.
TEST_F(RegularFile, OnlyARegularFileWithinTheBoundIsRead) {
  const fs::path plain = put("plain.kif", "abc");
  fs::create_symlink(plain, folder_ / "link.kif");
  ASSERT_EQ(::mkfifo((folder_ / "fifo.kif").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.kif");
  fs::create_symlink(folder_ / "fifo.kif", folder_ / "fifo_link.kif");
  fs::create_directories(folder_ / "folder.kif");
  put("bound.kif", "12345678");
  put("over.kif", "123456789");
  struct Case {
    std::string name;
    std::optional<std::string> bytes;
    Kind kind;
  };
  const Case cases[] = {
      {"plain.kif", "abc", Kind::System},
      {"link.kif", "abc", Kind::System},
      {"bound.kif", "12345678", Kind::System},
      {"over.kif", std::nullopt, Kind::TooLarge},
      {"fifo.kif", std::nullopt, Kind::NotRegular},
      {"fifo_link.kif", std::nullopt, Kind::NotRegular},
      {"zero.kif", std::nullopt, Kind::NotRegular},
      {"folder.kif", std::nullopt, Kind::Folder},
      {"missing.kif", std::nullopt, Kind::System},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_regular_file(folder_ / c.name, 8);
    if (c.bytes) {
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(*read, *c.bytes);
      continue;
    }
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, c.kind);
  }
  EXPECT_EQ(read_regular_file(folder_ / "over.kif", 8).error().size, 9u);
  EXPECT_EQ(read_regular_file(folder_ / "missing.kif", 8).error().error, std::errc::no_such_file_or_directory);
}

// A file whose size says nothing of what it gives (as one still being written) is held to the bound
// while it is read.
TEST_F(RegularFile, AFileLongerThanItsSizeSaysIsStoppedAtTheBound) {
  struct stat status {};
  ASSERT_EQ(::stat("/proc/self/maps", &status), 0);
  ASSERT_EQ(status.st_size, 0);
  auto read = read_regular_file("/proc/self/maps", 8);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, Kind::TooLarge);
  EXPECT_GT(read.error().size, 8u);
}

TEST_F(RegularFile, TheRecordBoundIsCheckedBeforeReading) {
  // Sparse: the size is there without the bytes, so nothing is written or read to show it.
  const fs::path huge = put("huge.kif", "");
  fs::resize_file(huge, kMaxRecordFileBytes + 1);
  auto read = read_regular_file(huge, kMaxRecordFileBytes);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, Kind::TooLarge);
  EXPECT_EQ(read.error().size, kMaxRecordFileBytes + 1);
}

}  // namespace regular_file_test
}  // namespace
}  // namespace tavum::util
