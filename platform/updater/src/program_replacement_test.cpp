/*
 * Runs replace_program on real files in a scratch folder, once to success and through three
 * failures: a folder that takes no new file, a rename that is refused and a program that is
 * missing. Each test prepares the folder, makes one call and then counts the folder's entries,
 * which shows whether a temporary file stayed behind. Error texts are compared by their start
 * only, because the path and the system's reason follow.
 */
#include "tavum_updater/program_replacement.hpp"
#include "tavum_testing/temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace tavum::updater {
namespace {
namespace program_replacement_test {

namespace fs = std::filesystem;

class ProgramReplacement : public ::testing::Test {
 protected:
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A view into `text`, not a copy. A literal passed here becomes a temporary string that lives
  // until the full expression ends, so it lasts through a replace_program call around it, but a
  // span kept in a variable would dangle.
  static std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
  // Counts dot files too, so a leftover ".tavum.update-" file raises the number.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }
  // Must stay declared before folder_, which is initialised from it.
  const tavum::testing::TempFolder scratch_;
  const fs::path folder_ = scratch_.path();
};

TEST_F(ProgramReplacement, PutsTheNewBytesInPlaceWithTheProgramsModeAndLeavesNothingBeside) {
  const fs::path program = folder_ / "tavum";
  write(program, "old program");
  ::chmod(program.c_str(), 0750);
  // The length is 11 + 1 + 10 = 22; without it the string would end at the zero byte.
  const std::string next = std::string("new program\0with zeros", 22);
  ASSERT_TRUE(replace_program(program, bytes(next)));
  EXPECT_EQ(read(program), next);
  struct stat status {};
  ASSERT_EQ(::stat(program.c_str(), &status), 0);
  // mkostemp creates its file with mode 0600, so 0750 shows that the old program's bits were
  // carried over.
  EXPECT_EQ(status.st_mode & 07777, 0750u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ProgramReplacement, KeepsTheOldProgramWhenTheFolderCannotTakeTheNewOne) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const fs::path program = folder_ / "tavum";
  write(program, "old program");
  ::chmod(folder_.c_str(), 0555);
  auto result = replace_program(program, bytes("new program"));
  ::chmod(folder_.c_str(), 0755);
  // The folder is writable again before this first assertion, which may leave the test early.
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("cannot make a temporary file in")) << result.error();
  EXPECT_EQ(read(program), "old program");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ProgramReplacement, RemovesItsTemporaryFileWhenTheRenameFails) {
  // A folder where the program should be: the bytes are written, the rename over it fails.
  const fs::path program = folder_ / "tavum";
  fs::create_directory(program);
  std::ofstream(program / "inside") << "kept";
  auto result = replace_program(program, bytes("new program"));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("cannot rename the new program over")) << result.error();
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(read(program / "inside"), "kept");
}

TEST_F(ProgramReplacement, RefusesAProgramThatIsNotThere) {
  auto result = replace_program(folder_ / "missing", bytes("new"));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("cannot read the mode of")) << result.error();
  EXPECT_EQ(entries(), 0u);
}

}  // namespace program_replacement_test
}  // namespace
}  // namespace tavum::updater
