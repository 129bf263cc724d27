/*
 * Runs the explorer's file helpers on real temporary folders and checks what they return and, in
 * several tests, what they log. A test typically fills a TempFolder, calls one helper and compares
 * child names, listings or counts with literal values. Where warnings matter, the log capture is
 * created before the call, since the number of Warn lines is part of the expected result. The tree
 * tests share three small readers of trees and logs; the naming and path-list tests run tables of
 * cases instead.
 */
#include "src/app/state/explorer/file_helpers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::state::explorer {
namespace {
namespace file_helpers_test {

namespace fs = std::filesystem;
using tavum::testing::TempFolder;

// Goes one level down only and keeps the order of `children`, so comparing the result with a list
// checks the order as well as the names.
std::vector<std::string> child_names(const ExplorerItem& item) {
  std::vector<std::string> names;
  for (const ExplorerItem& child : item.children) names.push_back(child.name);
  return names;
}

// Keeps messages logged at exactly Warn, in the order the capture holds them; errors and debug
// lines do not count towards the expected totals.
std::vector<std::string> warnings(const log::ScopedLogCapture& capture) {
  std::vector<std::string> lines;
  for (const log::Record& record : capture.records()) {
    if (record.level == log::Level::Warn) lines.push_back(record.message);
  }
  return lines;
}

// The pointer leads into `item` itself, so it is valid only while that tree lives unchanged; null
// when no child has the name.
const ExplorerItem* child_named(const ExplorerItem& item, std::string_view name) {
  for (const ExplorerItem& child : item.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

// In byte order digits ('1' is 0x31, '9' is 0x39) come before upper case (0x41) and lower case
// (0x61). So "10.kif" precedes "9.kif", and the folder "A" stands among the files instead of ahead
// of them.
TEST(BuildTreeTest, ChildrenComeInByteOrderWhateverTheirKindsWithTimesInSeconds) {
  TempFolder work;
  for (const char* name : {"b.kif", "a.kif", "10.kif", "9.kif"}) work.file(name);
  work.file("A/inner.csa");
  const fs::path dated = work / "a.kif";
  // Converted from the system clock because the file clock may count from another epoch. The extra
  // 750 ms tell dropping from rounding: rounding to the nearest second would give 1'700'000'001.
  const fs::file_time_type when = fs::file_time_type::clock::from_sys(
      std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000)) + std::chrono::milliseconds(750));
  fs::last_write_time(dated, when);

  auto tree = build_tree(work.path());
  ASSERT_TRUE(tree.has_value());
  EXPECT_TRUE(tree->is_dir);
  EXPECT_EQ(tree->path, work.path());
  EXPECT_EQ(tree->name, work.path().filename().string());
  EXPECT_EQ(child_names(*tree), (std::vector<std::string>{"10.kif", "9.kif", "A", "a.kif", "b.kif"}));
  // Index 2 here and index 3 below rest on the order just checked: "10.kif", "9.kif", "A",
  // "a.kif".
  const ExplorerItem& folder = tree->children[2];
  EXPECT_TRUE(folder.is_dir);
  EXPECT_EQ(child_names(folder), (std::vector<std::string>{"inner.csa"}));
  EXPECT_EQ(folder.children[0].path, work / "A/inner.csa");
  EXPECT_EQ(tree->children[3].modified_at, util::time::UnixTime(1'700'000'000));  // seconds, fraction dropped
}

// A killed save leaves "<name>.tmp-<pid>-<n>" beside the record; the user never made it, so the
// tree never shows it. Names that only look alike stay.
TEST(BuildTreeTest, ASavesTemporaryFilesAreNotListed) {
  TempFolder work;
  // Left out are names ending in ".tmp-" with one number or two joined by a dash. The near misses
  // stay: no number, a letter, a dash with nothing after it, three numbers, and ".tmp-5", which
  // has nothing before the suffix.
  for (const char* name : {"game.kif", "game.kif.tmp-4242-1", "display_settings.json.tmp-77", "sub/a.kif.tmp-9-3",
                           "notes.tmp-", "notes.tmp-x", "plan.tmp-12-", "v.tmp-1-2-3", ".tmp-5"}) {
    work.file(name);
  }
  auto tree = build_tree(work.path());
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(child_names(*tree), (std::vector<std::string>{".tmp-5", "game.kif", "notes.tmp-", "notes.tmp-x",
                                                          "plan.tmp-12-", "sub", "v.tmp-1-2-3"}));
  EXPECT_TRUE(child_named(*tree, "sub")->children.empty());
}

TEST(BuildTreeTest, AFileIsALeafAMissingPathAnErrorAnUnreadableFolderHasNoChildren) {
  TempFolder work;
  const fs::path file = work.file("game.kif", "x");
  auto leaf = build_tree(file);
  ASSERT_TRUE(leaf.has_value());
  EXPECT_FALSE(leaf->is_dir);
  EXPECT_TRUE(leaf->children.empty());
  EXPECT_FALSE(build_tree(work / "missing").has_value());

  // Permission bits do not keep root out, so the locked folder would be read after all. The leaf
  // and missing-path checks above have already run by then.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  work.file("locked/x.kif");
  fs::permissions(work / "locked", fs::perms::none);
  log::ScopedLogCapture capture;
  auto tree = build_tree(work.path());
  // Restored before the first assertion that can leave the test, so a failure does not leave the
  // folder locked.
  fs::permissions(work / "locked", fs::perms::owner_all);
  ASSERT_TRUE(tree.has_value());
  const ExplorerItem* locked = child_named(*tree, "locked");
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(locked->children.empty());
  ASSERT_EQ(warnings(capture).size(), 1u);
  EXPECT_TRUE(warnings(capture)[0].starts_with("build_tree: cannot read directory \"" + (work / "locked").string()));
}

TEST(BuildTreeTest, LinksNeverLeadOutOrRoundInCircles) {
  TempFolder work;
  TempFolder outside_holder("outside");
  const fs::path outside = outside_holder.folder("elsewhere");
  outside_holder.file("elsewhere/secret.kif");
  work.file("sub/a.kif");
  // "." is resolved from the folder that holds the link, so here1 and here2 both name `sub`
  // itself.
  work.link("sub/here1", ".");
  work.link("sub/here2", ".");
  work.link("up", work.path());
  work.link("away", outside);
  work.link("sub_again", "sub");  // inside and not on its own path: entered
  work.link("dangling", work / "nothing");

  log::ScopedLogCapture capture;
  auto tree = build_tree(work.path());
  ASSERT_TRUE(tree.has_value());
  // "dangling" is absent altogether, while the refused links "away" and "up" are still listed, as
  // folders without children.
  EXPECT_EQ(child_names(*tree), (std::vector<std::string>{"away", "sub", "sub_again", "up"}));
  const ExplorerItem* away = child_named(*tree, "away");
  EXPECT_TRUE(away->is_dir);
  EXPECT_TRUE(away->children.empty());
  EXPECT_TRUE(child_named(*tree, "up")->children.empty());
  const ExplorerItem* sub = child_named(*tree, "sub");
  EXPECT_EQ(child_names(*sub), (std::vector<std::string>{"a.kif", "here1", "here2"}));
  EXPECT_TRUE(child_named(*sub, "here1")->children.empty());
  // `sub` has been listed in its own right too, yet this link is entered: only folders on the
  // current descent bar a link, not those met elsewhere. Inside it, here1 and here2 lead back to
  // the real `sub`, which is now on the descent.
  const ExplorerItem* again = child_named(*tree, "sub_again");
  EXPECT_EQ(child_names(*again), (std::vector<std::string>{"a.kif", "here1", "here2"}));

  // One Warn per link not entered (here1 and here2 twice: under sub and under sub_again), and the
  // dangling link skipped.
  const std::vector<std::string> lines = warnings(capture);
  // 7 = 5 + 1 + 1: "up" once and here1 and here2 twice each, then "away", then "dangling".
  EXPECT_EQ(lines.size(), 7u);
  auto count = [&](std::string_view fragment) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  };
  EXPECT_EQ(count("a folder on its own path"), 5);
  EXPECT_EQ(count("a link that leads outside the working folder"), 1);
  EXPECT_EQ(count("build_tree: skipped " + json::debug_text(work / "dangling")), 1);
}

TEST(BuildTreeTest, AWalkStopsSixtyFourFoldersDown) {
  TempFolder work;
  fs::path deep = work.path();
  // Six levels more than the limit, so the walk has to end by its own rule and not because the
  // chain runs out.
  for (int i = 0; i < 70; ++i) deep /= "d";
  fs::create_directories(deep);
  log::ScopedLogCapture capture;
  auto tree = build_tree(work.path());
  ASSERT_TRUE(tree.has_value());
  int depth = 0;
  // Each folder holds a single child, so following the first one reaches the bottom. The loop
  // takes 64 steps: the folder at level 64 is listed, but its children are not.
  for (const ExplorerItem* item = &*tree; !item->children.empty(); item = &item->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxWalkDepth);
  ASSERT_EQ(warnings(capture).size(), 1u);
  EXPECT_NE(warnings(capture)[0].find("deeper than 64 folders"), std::string::npos);
}

TEST(BuildTreeTest, ANameThatIsNotUtf8IsLeftOutAndTheRestStays) {
  TempFolder work;
  work.file("\x8a\xfb\x95\x88.kif");  // Shift_JIS bytes
  work.file("ok.kif");
  log::ScopedLogCapture capture;
  auto tree = build_tree(work.path());
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(child_names(*tree), (std::vector<std::string>{"ok.kif"}));
  EXPECT_TRUE(json::serialize(*tree).has_value());
  ASSERT_EQ(warnings(capture).size(), 1u);
  EXPECT_EQ(warnings(capture)[0],
            "build_tree: skipped " + json::debug_text(work / "\x8a\xfb\x95\x88.kif") + ": name is not valid UTF-8");
}

TEST(BuildTreeTest, AStopRequestedEndsTheWalk) {
  TempFolder work;
  work.file("a/b.kif");
  std::stop_source stop;
  // Requested before the walk starts, and the folder holds an entry, because a stop is noticed at
  // an entry.
  stop.request_stop();
  auto tree = build_tree(work.path(), stop.get_token());
  ASSERT_FALSE(tree.has_value());
  // Compares whole error codes, so the category has to be the generic one, not only the value
  // equal.
  EXPECT_EQ(tree.error(), std::make_error_code(std::errc::operation_canceled));
}

TEST(DestinationPathTest, CopyNamesFollowTheNamingRule) {
  TempFolder work;
  struct Case {
    std::vector<std::string> taken;
    std::string candidate;
    std::string expected;
  };
  // The number goes before the last dot only, hence "archive.tar (copy 1).gz". A leading dot
  // starts no extension, so ".hidden" gets the number at its end, while the lone final dot of
  // "name." counts as an extension and stays last.
  const std::vector<Case> cases = {
      {{}, "free.kif", "free.kif"},
      {{"game.kif"}, "game.kif", "game (copy 1).kif"},
      {{"two.kif", "two (copy 1).kif"}, "two.kif", "two (copy 2).kif"},
      {{"archive.tar.gz"}, "archive.tar.gz", "archive.tar (copy 1).gz"},
      {{"notes"}, "notes", "notes (copy 1)"},
      {{".hidden"}, ".hidden", ".hidden (copy 1)"},
      {{"name."}, "name.", "name (copy 1)."},
      {{"a .b.kif"}, "a .b.kif", "a.b (copy 1).kif"},
  };
  for (const Case& c : cases) {
    // All cases share one folder and nothing is removed between them, so a new case needs names
    // that no earlier case has taken.
    for (const std::string& name : c.taken) work.file(name);
    EXPECT_EQ(destination_path(work / c.candidate), std::optional<fs::path>(work / c.expected)) << c.candidate;
  }
  // A folder is taken as much as a file, and so is a dangling link.
  work.folder("dir");
  work.link("gone.kif", work / "nowhere");
  EXPECT_EQ(destination_path(work / "dir"), std::optional<fs::path>(work / "dir (copy 1)"));
  EXPECT_EQ(destination_path(work / "gone.kif"), std::optional<fs::path>(work / "gone (copy 1).kif"));
}

TEST(DestinationPathTest, TheSearchGivesUpAfterTenThousandTakenNames) {
  TempFolder work;
  work.file("full.kif");
  // Takes every candidate from 1 to 10'000, both ends included, on top of the plain name.
  for (std::uint32_t n = 1; n <= kMaxCopyNameCandidates; ++n) work.file("full (copy " + std::to_string(n) + ").kif");
  log::ScopedLogCapture capture;
  EXPECT_EQ(destination_path(work / "full.kif"), std::nullopt);
  EXPECT_EQ(warnings(capture).size(), 1u);
  // Freeing the very last candidate shows that the limit is inclusive: number 10'000 is still
  // tried before the search gives up.
  fs::remove(work / "full (copy 10000).kif");
  EXPECT_EQ(destination_path(work / "full.kif"), std::optional<fs::path>(work / "full (copy 10000).kif"));
}

TEST(TopLevelPathsTest, AFolderCoversWhatLiesInItAndEqualPathsAreAllKept) {
  struct Case {
    std::vector<fs::path> paths;
    std::vector<fs::path> kept;
  };
  // Paths are compared by component, not as text: "/w/ab" is not inside "/w/a", but
  // "/w//a/./x.kif" is. A relative "a" covers "a/b" and no absolute path, and "/" covers every
  // absolute one. A covering folder works wherever it stands in the list, even last.
  const std::vector<Case> cases = {
      {{"/w/a", "/w/a/b.kif", "/w/c.kif", "/w/a"}, {"/w/a", "/w/c.kif", "/w/a"}},
      {{"/w/a/b.kif", "/w/a/"}, {"/w/a/"}},
      {{"/w/ab", "/w/a"}, {"/w/ab", "/w/a"}},
      {{"/w/a/b/c/d.kif", "/w/a/b", "/w//a/./x.kif", "/w/a"}, {"/w/a"}},
      {{"/w/x/a", "/w/a/x", "a/b", "a"}, {"/w/x/a", "/w/a/x", "a"}},
      {{"/w/a", "/"}, {"/"}},
      {{}, {}},
  };
  // Path equality tells "/w/a/" from "/w/a", so the second case also checks that a kept path
  // retains its trailing slash.
  for (const Case& c : cases) EXPECT_EQ(top_level_paths(c.paths), c.kept);
}

TEST(CopyRecursivelyTest, AFolderIntoItselfCopiesItsOldContentsOnce) {
  TempFolder work;
  work.file("a/x.kif", "x");
  work.file("a/sub/y.kif", "y");
  work.folder("a/empty");
  // The destination lies inside the source, so a copy that picked up its own output would go on
  // into "a/a/a". The listing below has no such folder.
  ASSERT_TRUE(copy_recursively(work / "a", work / "a/a").has_value());
  EXPECT_EQ(work.listing("a"), (std::vector<std::string>{"a/", "a/empty/", "a/sub/", "a/sub/y.kif", "a/x.kif",
                                                         "empty/", "sub/", "sub/y.kif", "x.kif"}));
  EXPECT_EQ(work.read("a/a/sub/y.kif"), "y");
}

TEST(CopyRecursivelyTest, LinksAreCopiedAsLinksAndNothingIsReplaced) {
  TempFolder work;
  TempFolder outside("outside");
  outside.file("big/secret.kif", "s");
  work.link("src/out", outside / "big");
  work.file("src/k.kif", "k");
  ASSERT_TRUE(copy_recursively(work / "src", work / "dst").has_value());
  // "out@" is a link in the listing. Had it been followed, "big" would appear as a folder with
  // secret.kif in it.
  EXPECT_EQ(work.listing("dst"), (std::vector<std::string>{"k.kif", "out@"}));
  EXPECT_EQ(fs::read_symlink(work / "dst/out"), outside / "big");

  work.file("taken.kif", "mine");
  // The refused copy must also leave the existing contents alone, so the file is read back
  // afterwards.
  EXPECT_FALSE(copy_recursively(work / "src/k.kif", work / "taken.kif").has_value());
  EXPECT_EQ(work.read("taken.kif"), "mine");
  EXPECT_FALSE(copy_recursively(work / "missing", work / "x").has_value());
}

TEST(CountHiddenFilesTest, CountsWhatARecordOnlyViewHides) {
  TempFolder work;
  for (const char* name : {"a.kif", "b.KIF", "c.txt", "sub/d.csa", "sub/readme", "sub/e.Sfen", "f.", ".hidden"}) {
    work.file(name);
  }
  work.file("\x8a\xfb.kif");  // not valid UTF-8: counted
  // The five are c.txt, sub/readme, "f.", ".hidden" and the name that is not UTF-8, which counts
  // in spite of its kif ending. b.KIF and sub/e.Sfen are records whatever their case.
  EXPECT_EQ(count_hidden_files({work.path()}, work.path()), 5u);
  EXPECT_EQ(count_hidden_files({work / "sub"}, work.path()), 1u);
  // A folder given twice is counted twice: the paths are added up without removing duplicates.
  EXPECT_EQ(count_hidden_files({work / "sub", work / "sub"}, work.path()), 2u);
  // c.txt would be hidden, but only files below a given folder count, not a file given directly.
  EXPECT_EQ(count_hidden_files({work / "c.txt"}, work.path()), 0u);
  EXPECT_EQ(count_hidden_files({work / "missing"}, work.path()), 0u);
}

TEST(CountHiddenFilesTest, TheCountFollowsTheWalksLinkRules) {
  TempFolder work;
  TempFolder outside("outside");
  outside.file("o/x.txt");
  work.file("in/y.txt");
  work.link("loop", ".");
  work.link("out", outside / "o");
  work.link("in_again", "in");
  log::ScopedLogCapture capture;
  EXPECT_EQ(count_hidden_files({work.path()}, work.path()), 2u);  // in/y.txt and in_again/y.txt
  // One Warn for "loop", which leads back to the root, and one for "out"; "in_again" is entered
  // without any.
  EXPECT_EQ(warnings(capture).size(), 2u);
}

}  // namespace file_helpers_test
}  // namespace
}  // namespace tavum::app::state::explorer
