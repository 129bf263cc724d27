/*
 * Checks the recent list, the path comparison, the current-file setter, the settings round trip
 * and the filter for storable names. The first two tests run tables of cases, each under a trace
 * that names the failing row. The paths are plain text and no file is opened, so the tests need
 * nothing on disk.
 */
#include "src/app/state/file/file_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavum_log/log.hpp"

namespace tavum::app::state::file {
namespace {
namespace file_state_test {

std::vector<std::filesystem::path> paths(std::initializer_list<const char*> texts) {
  return {texts.begin(), texts.end()};
}

// Gives `count` distinct paths in rising order: `numbered(0, 3)` is /r/0.kif, /r/1.kif, /r/2.kif.
// Index 0 stands for the newest entry when the result is used as a list.
std::vector<std::filesystem::path> numbered(int from, int count) {
  std::vector<std::filesystem::path> out;
  for (int i = from; i < from + count; ++i) out.emplace_back("/r/" + std::to_string(i) + ".kif");
  return out;
}

// Each row is a list before the push, the pushed path and the list expected after it, covering
// removal, trimming and repeats.
TEST(RecentFiles, PushKeepsTheNewestFirstOnceAndAtMostTen) {
  struct Case {
    const char* name;
    std::vector<std::filesystem::path> before;
    std::filesystem::path pushed;
    std::vector<std::filesystem::path> after;
  };
  std::vector<std::filesystem::path> fifteen = numbered(0, 15);
  // Of /r/0 to /r/14 the nine newest, /r/0 to /r/8, survive; the pushed path in front makes ten.
  std::vector<std::filesystem::path> nine_newest(fifteen.begin(), fifteen.begin() + 9);
  nine_newest.insert(nine_newest.begin(), "/r/new.kif");
  std::vector<std::filesystem::path> ten = numbered(0, 10);
  // With ten stored, only /r/9.kif, the oldest, has to give way.
  std::vector<std::filesystem::path> eleventh(ten.begin(), ten.begin() + 9);
  eleventh.insert(eleventh.begin(), "/r/new.kif");
  const Case cases[] = {
      {"already first", paths({"/r/a.kif", "/r/b.kif"}), "/r/a.kif", paths({"/r/a.kif", "/r/b.kif"})},
      {"from the middle", paths({"/r/a.kif", "/r/b.kif", "/r/c.kif"}), "/r/b.kif",
       paths({"/r/b.kif", "/r/a.kif", "/r/c.kif"})},
      {"an eleventh drops the oldest", ten, "/r/new.kif", eleventh},
      {"a stored fifteen become ten", fifteen, "/r/new.kif", nine_newest},
      {"a stored repeat loses its first copy only", paths({"/r/x.kif", "/r/a.kif", "/r/x.kif"}), "/r/x.kif",
       paths({"/r/x.kif", "/r/a.kif", "/r/x.kif"})},
      {"a repeat further back stays", paths({"/r/a.kif", "/r/x.kif", "/r/b.kif", "/r/x.kif"}), "/r/x.kif",
       paths({"/r/x.kif", "/r/a.kif", "/r/b.kif", "/r/x.kif"})},
      {"the same file written differently", paths({"/r/a.kif", "/r//b.kif"}), "/r/./b.kif",
       paths({"/r/./b.kif", "/r/a.kif"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecentFiles recent{c.before};
    recent.push(c.pushed);
    // Path equality here still tells "/r/./b.kif" from "/r//b.kif", so the last row also proves
    // that the newly pushed spelling replaces the stored one.
    EXPECT_EQ(recent.recent, c.after);
  }
}

TEST(RecentFiles, PathsAreComparedComponentByComponent) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"/r/a.kif", "/r/a.kif", true},
      {"/r//a.kif", "/r/a.kif", true},
      {"/r/sub/", "/r/sub", true},
      {"/r/./a.kif", "/r/a.kif", true},
      {"./a.kif", "a.kif", false},  // a leading "." of a relative path counts
      {"/r/x/../a.kif", "/r/a.kif", false},  // nothing is resolved
      {"/r/A.kif", "/r/a.kif", false},
      {"/r/a.kif", "r/a.kif", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(same_path(c.a, c.b), c.same);
    // The swapped call checks that the comparison is symmetric.
    EXPECT_EQ(same_path(c.b, c.a), c.same);
  }
}

// Follows one state through a set and then a clear, since the recent list must react to the first
// and ignore the second.
TEST(FileState, SettingTheCurrentFileMakesItTheNewestRecentFile) {
  FileState state{std::nullopt, RecentFiles{paths({"/r/a.kif"})}, false, false, std::nullopt};
  state.set_current_file(std::filesystem::path("/r/b.kif"));
  EXPECT_EQ(state.current, std::filesystem::path("/r/b.kif"));
  EXPECT_EQ(state.recent.recent, paths({"/r/b.kif", "/r/a.kif"}));
  // Clearing empties `current` but pushes nothing, so the list expected below is the same as
  // before.
  state.set_current_file(std::nullopt);
  EXPECT_EQ(state.current, std::nullopt);
  EXPECT_EQ(state.recent.recent, paths({"/r/b.kif", "/r/a.kif"}));
}

// Starts from {true, false} and flips both through the setters. The two values differ at each end,
// so a mix-up of the two fields on the way in or out would show in the result.
TEST(FileState, TheSettingsAreThePersistedHalf) {
  FileState state = file_state_from(RecentFiles{paths({"/r/a.kif"})}, FileSettings{true, false});
  EXPECT_EQ(state.current, std::nullopt);
  state.set_confirm_analysis_overwrite(true);
  state.set_auto_save_enabled(false);
  EXPECT_EQ(file_settings(state), (FileSettings{false, true}));
}

// One file name that is not UTF-8 must not keep the other recent files from being saved.
TEST(FileState, StorableRecentFilesLeaveOutNamesThatAreNotUtf8) {
  // Must exist before the call below, so that the Warn is logged while the capture is active.
  log::ScopedLogCapture capture;
  // The byte 0xFF never occurs in valid UTF-8. The bad name sits in the middle to show that the
  // entries on both sides of it are kept, in order.
  const RecentFiles recent{paths({"/r/a.kif", "/r/\xff.kif", "/r/b.kif"})};
  EXPECT_EQ(storable_recent_files(recent).recent, paths({"/r/a.kif", "/r/b.kif"}));
  EXPECT_TRUE(capture.contains(log::Level::Warn, "not valid UTF-8"));
}

}  // namespace file_state_test
}  // namespace
}  // namespace tavum::app::state::file
