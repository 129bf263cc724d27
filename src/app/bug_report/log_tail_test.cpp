// The log section on scratch folders: which file is chosen, how much of it is read, how its lines are
// kept, and the entries that are passed over (links, FIFOs, folders, names without the extension).
#include "src/app/bug_report/log_tail.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::bug_report {
namespace {
namespace log_tail_test {

namespace fs = std::filesystem;

constexpr std::string_view kNotFound = "## ログ（末尾2000行）\n\nログファイルが見つかりませんでした\n\n";

class LogSection : public ::testing::Test {
 protected:

  fs::path put(std::string_view name, std::string_view bytes, int age_seconds = 0) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    set_age(path, age_seconds);
    return path;
  }
  // Last written `age_seconds` before a fixed time, so that the order of the files is known.
  static void set_age(const fs::path& path, int age_seconds) {
    const timespec times[2] = {{1'700'000'000 - age_seconds, 0}, {1'700'000'000 - age_seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  std::string section(const Replacements& pairs = {}) const {
    std::string dump;
    write_log_section(dump, folder_, pairs);
    return dump;
  }
  // The section for a file holding `content` and what its block shows.
  std::string section_for(const fs::path& path, std::string_view shown) const {
    return fmt::format("## ログ（末尾2000行）\n\n- ログファイル: {}\n\n```text\n{}{}```\n\n", path.string(),
                       shown, shown.empty() || shown.back() != '\n' ? "\n" : "");
  }

  const tavum::testing::TempFolder scratch_;
  const fs::path folder_ = scratch_.path();
};

std::string numbered_lines(int from, int to, std::string_view end = "\n") {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += fmt::format("line {}{}", i, end);
  return text;
}

TEST_F(LogSection, NoFolderOrNoLogFileIsSaidSo) {
  std::string dump;
  write_log_section(dump, std::nullopt, {});
  EXPECT_EQ(dump, kNotFound);
  dump.clear();
  write_log_section(dump, folder_ / "missing", {});
  EXPECT_EQ(dump, kNotFound);
  EXPECT_EQ(section(), kNotFound);
  put(".log", "hidden\n");
  put("Tavum.txt", "text\n");
  put("Tavum.log.1", "rotated\n");
  put("Tavum.logs", "other\n");
  EXPECT_EQ(section(), kNotFound);
}

TEST_F(LogSection, ChoosesTheNewestRegularFileWithTheExtensionInAnyCase) {
  put("old.log", "old\n", 100);
  const fs::path newest = put("app.LOG", "newest\n", 10);
  put("notes.txt", "not a log\n", 0);
  EXPECT_EQ(section(), section_for(newest, "newest\n"));
}

TEST_F(LogSection, AmongEqualTimesTheFileListedFirstWins) {
  put("a.log", "a\n", 5);
  put("b.log", "b\n", 5);
  put("c.log", "c\n", 5);
  fs::path first;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    first = entry.path();
    break;
  }
  EXPECT_EQ(section(), section_for(first, first.stem().string() + "\n"));
}

TEST_F(LogSection, LinksFifosAndFoldersNamedLikeLogsArePassedOver) {
  const fs::path real = put("real.log", "real\n", 100);
  // Newer than the real file, each of them.
  const fs::path outside = put("outside.txt", "secret\n", 0);
  fs::create_symlink(outside, folder_ / "link.log");
  ASSERT_EQ(::mkfifo((folder_ / "pipe.log").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder.log");
  // A FIFO is opened without waiting for a writer: this returns.
  EXPECT_EQ(section(), section_for(real, "real\n"));
  fs::remove(real);
  EXPECT_EQ(section(), kNotFound);
}

TEST_F(LogSection, ReadsAtMostTheLastMebibyteAndDropsItsPartialFirstLine) {
  // Exactly 1 MiB: read whole, its first line kept.
  const std::string first = "first line\n";
  std::string whole = first + std::string(kLogTailBytes - first.size() - 1, 'x') + "\n";
  ASSERT_EQ(whole.size(), kLogTailBytes);
  const fs::path path = put("Tavum.log", whole);
  EXPECT_EQ(section(), section_for(path, whole));
  // One byte more: the read starts inside the first line, which is dropped.
  put("Tavum.log", "z" + whole);
  EXPECT_EQ(section(), section_for(path, std::string(kLogTailBytes - first.size() - 1, 'x') + "\n"));
  // 2 MiB without a line end: nothing of it is a whole line.
  put("Tavum.log", std::string(2 * kLogTailBytes, 'y'));
  EXPECT_EQ(section(), section_for(path, ""));
}

TEST_F(LogSection, KeepsTheLastTwoThousandLines) {
  const fs::path path = put("Tavum.log", numbered_lines(1, 2500));
  std::string kept = numbered_lines(501, 2500);
  kept.pop_back();  // joined by line feeds, without one at the end
  EXPECT_EQ(section(), section_for(path, kept));
  put("Tavum.log", numbered_lines(1, 10));
  kept = numbered_lines(1, 10);
  kept.pop_back();
  EXPECT_EQ(section(), section_for(path, kept));
}

TEST_F(LogSection, CarriageReturnsGoAndInvalidBytesBecomeReplacementCharacters) {
  const fs::path path = put("Tavum.log", "a\r\nb\xff\xfe c\r\n\xe3\x81\n");
  EXPECT_EQ(section(), section_for(path, "a\nb\xEF\xBF\xBD\xEF\xBF\xBD c\n\xEF\xBF\xBD"));
}

TEST_F(LogSection, ThePathAndTheLinesAreMasked) {
  const fs::path path = put("Tavum.log", "opened /home/someone/a.kif\n");
  // The scratch folder as the home folder: the file's own path is masked.
  EXPECT_EQ(section(home_path_replacements(folder_)),
            section_for(folder_.parent_path() / "<user>" / "Tavum.log", "opened /home/someone/a.kif\n"));
  EXPECT_EQ(section(home_path_replacements(fs::path("/home/someone"))),
            section_for(path, "opened /home/<user>/a.kif\n"));
}

TEST_F(LogSection, AnUnreadableFileIsPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path readable = put("a.log", "a\n", 100);
  const fs::path locked = put("b.log", "b\n", 0);
  fs::permissions(locked, fs::perms::none);
  EXPECT_EQ(section(), section_for(readable, "a\n"));
}

TEST(HasLogExtension, TheTextAfterTheLastDot) {
  EXPECT_TRUE(has_log_extension("Tavum.log"));
  EXPECT_TRUE(has_log_extension("app.LOG"));
  EXPECT_TRUE(has_log_extension("a.b.Log"));
  EXPECT_TRUE(has_log_extension("..log"));
  EXPECT_FALSE(has_log_extension(".log"));
  EXPECT_FALSE(has_log_extension("log"));
  EXPECT_FALSE(has_log_extension("a.log.1"));
  EXPECT_FALSE(has_log_extension("a.logs"));
  EXPECT_FALSE(has_log_extension("a."));
}

}  // namespace log_tail_test
}  // namespace
}  // namespace tavum::app::bug_report
