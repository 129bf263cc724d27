/*
 * Runs the folder functions against a real directory tree that the fixture builds anew for each
 * test. The tree holds one example of each case a listing must tell apart: plain folders, files in
 * mixed case, hidden names, a link to a folder and a FIFO. The tests go from path resolution
 * through listing and creation to the JSON commands, and the expected entry counts depend on
 * exactly what SetUp creates.
 */
#include "tavum_shell/folder_browsing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tavum_json/json.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::shell {
namespace {
namespace folder_browsing_test {

namespace fs = std::filesystem;

// Adding a visible name to 棋譜 changes the counts the tests expect. It now shows six: 2024,
// link-to-2024, A.KIF, b.kif, c.csa and notes.txt.
class FolderBrowsing : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "home" / "棋譜" / "2024");
    fs::create_directories(root_ / "home" / ".hidden");
    for (const char* name : {"b.kif", "A.KIF", "c.csa", "notes.txt", ".secret.kif"}) touch(root_ / "home" / "棋譜" / name);
    // The link leads to a folder, so it must be listed as one; this checks that kind_of follows
    // links.
    fs::create_symlink(root_ / "home" / "棋譜" / "2024", root_ / "home" / "棋譜" / "link-to-2024");
    ::mkfifo((root_ / "home" / "棋譜" / "pipe.kif").c_str(), 0600);
  }
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the next step.
  static void touch(const fs::path& path) { std::ofstream{path} << "x"; }
  fs::path home() const { return root_ / "home"; }

  const tavum::testing::TempFolder scratch_;
  // Must stay below scratch_, since members are initialized in the order of their declaration and
  // this one reads scratch_.
  const fs::path root_ = scratch_.path();
};

// The paths need not exist on the machine running the test, because resolution only handles text.
TEST_F(FolderBrowsing, TypedPathsResolveAgainstTheHomeOrTheShownFolder) {
  const fs::path h = "/home/me";
  struct Case {
    std::string_view typed;
    std::optional<fs::path> base;
    fs::path expected;
  };
  const Case cases[] = {
      {"", std::nullopt, "/home/me"},
      {"", fs::path("/srv/records"), "/srv/records"},
      {"~", fs::path("/srv"), "/home/me"},
      {"~/x.kif", fs::path("/srv"), "/home/me/x.kif"},
      {"~/a/../b/", std::nullopt, "/home/me/b"},
      {"x.kif", fs::path("/srv/records"), "/srv/records/x.kif"},
      {"x.kif", std::nullopt, "/home/me/x.kif"},
      {"../up", fs::path("/srv/records"), "/srv/up"},
      {"/etc/", fs::path("/srv"), "/etc"},
      {"/", fs::path("/srv"), "/"},
      {"~user/x", fs::path("/srv"), "/srv/~user/x"},  // another user's home is not guessed
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_typed_path(c.typed, c.base, h), c.expected) << c.typed;
}

TEST_F(FolderBrowsing, AFolderListsItsFoldersFirstThenTheRecordsOfTheExtensions) {
  auto listing = list_folder({.path = "~/棋譜", .extensions = {"kif", "csa"}}, home());
  ASSERT_TRUE(listing.has_value()) << listing.error();
  EXPECT_EQ(listing->kind, PathKind::Folder);
  EXPECT_EQ(listing->folder, home() / "棋譜");
  EXPECT_EQ(listing->parent, home());
  // Hidden names, files of other kinds and the FIFO are left out; the link shows as the folder it
  // leads to; the extension is matched in any case.
  const std::vector<FolderEntry> expected{
      {"2024", true}, {"link-to-2024", true}, {"A.KIF", false}, {"b.kif", false}, {"c.csa", false}};
  EXPECT_EQ(listing->entries, expected);

  // Without extensions all four visible files count beside the two folders. The relative path also
  // shows that base is used.
  auto all = list_folder({.path = "棋譜", .base = home()}, home());
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->entries.size(), 6u);  // and notes.txt
  auto folders = list_folder({.path = "~/棋譜", .folders_only = true}, home());
  ASSERT_TRUE(folders.has_value());
  EXPECT_EQ(folders->entries.size(), 2u);
}

// The typed path decides kind, but the listed folder is 棋譜 in all three cases. The last case names
// a folder that is itself missing, where there is nothing to list.
TEST_F(FolderBrowsing, AFileOrANewNameListsTheFolderItIsIn) {
  struct Case {
    std::string typed;
    PathKind kind;
  };
  for (const Case& c : {Case{"~/棋譜/b.kif", PathKind::File}, Case{"~/棋譜/new.kif", PathKind::Missing},
                        Case{"~/棋譜/pipe.kif", PathKind::Other}}) {
    auto listing = list_folder({.path = c.typed, .extensions = {"kif"}}, home());
    ASSERT_TRUE(listing.has_value()) << c.typed << ": " << listing.error();
    EXPECT_EQ(listing->kind, c.kind) << c.typed;
    EXPECT_EQ(listing->folder, home() / "棋譜") << c.typed;
  }
  auto nowhere = list_folder({.path = "~/nowhere/new.kif"}, home());
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_NE(nowhere.error().find("フォルダが見つかりません"), std::string::npos) << nowhere.error();
}

TEST_F(FolderBrowsing, TheRootHasNoParentAndAnUnreadableFolderSaysSo) {
  auto root = list_folder({.path = "/", .folders_only = true}, home());
  ASSERT_TRUE(root.has_value());
  EXPECT_FALSE(root->parent.has_value());
  // Permission bits don't keep root from reading, so the second half can't fail as expected there.
  // The checks on "/" have already run by then.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  // Replaces the permissions with write and search but no read. The folder's status can still be
  // queried, so list_folder gets past kind_of and fails only on opening the directory.
  fs::permissions(home(), fs::perms::owner_exec | fs::perms::owner_write);
  auto unreadable = list_folder({.path = "~"}, home());
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_NE(unreadable.error().find("フォルダを読めません"), std::string::npos) << unreadable.error();
}

TEST_F(FolderBrowsing, ANewFolderIsMadeOnceAndOnlyOneLevelDeep) {
  auto made = create_folder("保存先", home() / "棋譜", home());
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_EQ(*made, home() / "棋譜" / "保存先");
  EXPECT_TRUE(fs::is_directory(*made));
  // Each name fails for its own reason: the first was just created, b.kif is a file,
  // missing/deeper has no folder above it, and the empty text gives no name.
  for (std::string_view typed : {"保存先", "b.kif", "missing/deeper", ""}) {
    EXPECT_FALSE(create_folder(typed, home() / "棋譜", home()).has_value()) << typed;
  }
  // A refused deep path must leave nothing behind, not even its first level.
  EXPECT_FALSE(fs::exists(home() / "棋譜" / "missing"));
}

TEST_F(FolderBrowsing, TheCommandsAnswerAsTheBridgeExpects) {
  // The doubled braces are fmt's escape for literal ones. "KIF" is in upper case on purpose, to
  // check that the command lowers it.
  auto args = json::parse(fmt::format(R"({{"path":"棋譜","base":"{}","extensions":["KIF"]}})", home().string()));
  ASSERT_TRUE(args.has_value());
  auto answer = answer_folder_command(kListFolderCommand, *args, home());
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->resolved) << answer->json;
  auto value = json::parse(answer->json);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->find("kind")->as_string(), "folder");
  EXPECT_EQ(value->find("home")->as_string(), home().string());
  // Two folders plus A.KIF and b.kif; c.csa and notes.txt are filtered out, while folders ignore
  // the extensions.
  EXPECT_EQ(value->find("entries")->as_array().size(), 4u);

  auto created = answer_folder_command(kCreateFolderCommand, *json::parse(R"({"path":"~/新規"})"), home());
  ASSERT_TRUE(created.has_value() && created->resolved) << (created ? created->json : "");
  EXPECT_TRUE(fs::is_directory(home() / "新規"));

  auto refused = answer_folder_command(kListFolderCommand, *json::parse(R"({"path":"~/nowhere/x"})"), home());
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->resolved);
  // An unknown command gives no answer at all, in contrast to the refusal just above.
  EXPECT_FALSE(answer_folder_command("get_snapshot", *json::parse("{}"), home()).has_value());
}

}  // namespace folder_browsing_test
}  // namespace
}  // namespace tavum::shell
