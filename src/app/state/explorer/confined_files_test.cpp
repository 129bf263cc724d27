// The confinement of the explorer's changes on its own, below the commands' checks: the working
// folder itself and anything outside it are refused however the path is spelt; what lies inside
// is removed and renamed.
#include "src/app/state/explorer/confined_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::state::explorer {
namespace {
namespace confined_files_test {

namespace fs = std::filesystem;

TEST(ConfinedFiles, TheWorkingFolderItselfAndWhatLiesOutsideAreNeverChanged) {
  tavum::testing::TempFolder work("confined");
  const fs::path w = work.folder("w");
  work.file("w/inside.kif", "x");
  work.file("beside.kif", "y");
  work.folder("w/a");
  ConfinedFiles files(std::make_shared<FileCalls>(), w, fs::canonical(w));
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  for (const fs::path& refused : {w, w / "", w / ".", w / "a" / "..", work.path() / "beside.kif", w / ".." / "beside.kif"}) {
    SCOPED_TRACE(refused.string());
    const auto removed = files.remove(refused);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), denied);
    const auto renamed = files.rename(refused, "renamed");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), denied);
  }
  EXPECT_TRUE(fs::exists(w / "inside.kif"));
  EXPECT_TRUE(fs::exists(work.path() / "beside.kif"));
  EXPECT_FALSE(fs::exists(work.path() / "renamed"));

  ASSERT_TRUE(files.rename(w / "inside.kif", "renamed.kif"));
  EXPECT_TRUE(fs::exists(w / "renamed.kif"));
  ASSERT_TRUE(files.remove(w / "renamed.kif"));
  EXPECT_FALSE(fs::exists(w / "renamed.kif"));
  EXPECT_TRUE(fs::exists(w));
}

}  // namespace confined_files_test
}  // namespace
}  // namespace tavum::app::state::explorer
