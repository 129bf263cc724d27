// The view and working-folder commands through the dispatcher, over a real state and real folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "src/app/commands/explorer/testing/explorer_commands_fixture.hpp"

namespace tavum::app::commands::explorer {
namespace {
namespace working_folder_commands_test {

namespace fs = std::filesystem;
namespace ex = state::explorer;
using ExplorerViewCommandsTest = testing::ExplorerCommandsFixture;

// The event says only that the explorer changed and carries no data, so the tests read the
// snapshot to see what changed.
constexpr std::string_view kExplorerEvent = R"({"updates":["Explorer"]})";

// The cases run in order on one state, so mode and sort give the whole expected state after each
// step, not just the value being set. The second case repeats the first to show that an unchanged
// value is still saved and announced.
TEST_F(ExplorerViewCommandsTest, DisplayModesAndSortTypesAreStoredSavedAndAnnounced) {
  struct Case {
    std::string command, arguments;
    std::string mode, sort;
  };
  const std::vector<Case> cases = {
      {"set_explorer_display_mode", R"({"mode":"KifuOnly"})", "KifuOnly", "NameAsc"},
      {"set_explorer_display_mode", R"({"mode":"KifuOnly"})", "KifuOnly", "NameAsc"},
      {"set_explorer_sort_type", R"({"sort":"NameDesc"})", "KifuOnly", "NameDesc"},
      {"set_explorer_sort_type", R"({"sort":"DateDesc"})", "KifuOnly", "DateDesc"},
      {"set_explorer_sort_type", R"({"sort":"DateAsc"})", "KifuOnly", "DateAsc"},
      {"set_explorer_display_mode", R"({"mode":"All"})", "All", "DateAsc"},
      {"set_explorer_sort_type", R"({"sort":"NameAsc"})", "All", "NameAsc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.command, c.arguments), Answer::resolved("null")) << c.arguments;
    EXPECT_EQ(explorer_json(), settings_json(std::nullopt, c.mode, c.sort)) << c.arguments;
    EXPECT_EQ(take_events(), std::vector<std::string>{std::string(kExplorerEvent)});
    // The snapshot goes through JSON so that the compared names are the ones the interface
    // receives, not the enum values.
    const json::JsonValue shown = *json::parse(*json::serialize(snapshot()));
    EXPECT_EQ(shown.find("display_mode")->as_string(), c.mode);
    EXPECT_EQ(shown.find("sort_type")->as_string(), c.sort);
  }
  // Unknown names are refused, and case matters: "kifuonly" is not "KifuOnly". The sort left by
  // the last case, NameAsc, stays and no event is sent.
  EXPECT_FALSE(call("set_explorer_sort_type", R"({"sort":"Size"})").ok);
  EXPECT_FALSE(call("set_explorer_display_mode", R"({"mode":"kifuonly"})").ok);
  EXPECT_EQ(snapshot().sort_type, ex::ExplorerSortType::NameAsc);
  EXPECT_TRUE(take_events().empty());
}

// The start 20 lies after the end 10, and both must come back unswapped. No other command has run,
// so "explorer.json" must not exist at all. After the restart the filter is the default one.
TEST_F(ExplorerViewCommandsTest, TheFilterIsKeptAsSentAndNeverSaved) {
  EXPECT_EQ(call("set_explorer_filter", R"({"filter":{"enabled":true,"date_start":20,"date_end":10}})"),
            Answer::resolved("null"));
  EXPECT_EQ(snapshot().filter, (ex::ExplorerFilter{true, util::time::UnixTime(20), util::time::UnixTime(10)}));
  EXPECT_EQ(explorer_json(), std::nullopt);
  EXPECT_EQ(take_events(), std::vector<std::string>{std::string(kExplorerEvent)});
  start();
  EXPECT_EQ(snapshot().filter, ex::ExplorerFilter{});
}

TEST_F(ExplorerViewCommandsTest, OpeningAFolderSavesItAndAFilePathAnswersNotFound) {
  work_.file("a.kif");
  work_.file("sub/b.kif");
  EXPECT_EQ(call("set_explorer_display_mode", R"({"mode":"KifuOnly"})"), Answer::resolved("null"));
  EXPECT_EQ(call("open_working_folder", R"({"path":)" + path_json(work_.path()) + "}"), Answer::resolved("null"));
  EXPECT_EQ(explorer_json(), settings_json(work_.path(), "KifuOnly", "NameAsc"));
  const ex::ExplorerSnapshot opened = snapshot();
  ASSERT_TRUE(opened.tree.root.has_value());
  EXPECT_TRUE(opened.tree.root->is_expanded);
  EXPECT_EQ(opened.tree.root->children.size(), 2u);
  EXPECT_FALSE(opened.tree.root->children[1].is_expanded);
  // Drops the two events of the setup, one for the mode and one for the opening, so that each pass
  // below sees only its own.
  take_events();

  // One path is an existing file and the other does not exist. Both give the same answer, which
  // names only the last part of the path. One event is still sent, while the saved settings and
  // the open tree stay as they were.
  for (const fs::path& bad : {work_ / "a.kif", work_ / "missing"}) {
    const std::string name = bad.filename().string();
    EXPECT_EQ(call("open_working_folder", R"({"path":)" + path_json(bad) + "}"),
              Answer::rejected(R"({"NotFound":"「)" + name + R"(」が見つかりません"})"));
    EXPECT_EQ(take_events(), std::vector<std::string>{std::string(kExplorerEvent)});
    EXPECT_EQ(explorer_json(), settings_json(work_.path(), "KifuOnly", "NameAsc"));
    EXPECT_EQ(snapshot(), opened);
  }
}

// Covers the commands that save nothing. Two toggles must give back exactly the first snapshot,
// yet each sends its own event.
TEST_F(ExplorerViewCommandsTest, ToggleAndReloadChangeOnlyTheView) {
  work_.file("sub/b.kif");
  call("open_working_folder", R"({"path":)" + path_json(work_.path()) + "}");
  const ex::ExplorerSnapshot before = snapshot();
  const std::string sub = R"({"path":)" + path_json(work_ / "sub") + "}";
  take_events();
  EXPECT_EQ(call("toggle_explorer_expand", sub), Answer::resolved("null"));
  EXPECT_TRUE(snapshot().tree.root->children[0].is_expanded);
  EXPECT_EQ(call("toggle_explorer_expand", sub), Answer::resolved("null"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(take_events().size(), 2u);

  // Created after the folder was opened, so the tree does not know it yet. The reload raises the
  // root's children from one (sub) to two.
  work_.file("c.kif");
  EXPECT_EQ(call("reload_explorer"), Answer::resolved("null"));
  EXPECT_EQ(snapshot().tree.root->children.size(), 2u);

  // With the sink failing, the reload itself still runs, but its answer becomes the EventEmit
  // error.
  events_->fail_with("no view");
  EXPECT_EQ(call("reload_explorer"), Answer::rejected(R"({"EventEmit":"no view"})"));
}

// Follows the settings through two restarts. Without a saved file, restoring answers false with no
// failed path and the mode is All.
TEST_F(ExplorerViewCommandsTest, RestoreCloseAndRestoreAgain) {
  EXPECT_EQ(call("restore_explorer_working_folder"), Answer::resolved(R"({"restored":false,"failed_path":null})"));
  EXPECT_EQ(snapshot().display_mode, ex::ExplorerDisplayMode::All);

  work_.file("a.kif");
  call("set_explorer_sort_type", R"({"sort":"DateAsc"})");
  call("open_working_folder", R"({"path":)" + path_json(work_.path()) + "}");
  // The new state knows nothing of the folder or the sort, so whatever the restore shows must come
  // from the disk.
  start();
  take_events();
  EXPECT_EQ(call("restore_explorer_working_folder"), Answer::resolved(R"({"restored":true,"failed_path":null})"));
  EXPECT_EQ(take_events(), std::vector<std::string>{std::string(kExplorerEvent)});
  const ex::ExplorerSnapshot restored = snapshot();
  EXPECT_EQ(restored.root, work_.path());
  EXPECT_EQ(restored.sort_type, ex::ExplorerSortType::DateAsc);
  ASSERT_TRUE(restored.tree.root.has_value());
  EXPECT_TRUE(restored.tree.root->is_expanded);

  // Closing removes the folder from memory and file but keeps the sort.
  EXPECT_EQ(call("close_working_folder"), Answer::resolved("null"));
  EXPECT_EQ(explorer_json(), settings_json(std::nullopt, "All", "DateAsc"));
  const ex::ExplorerSnapshot closed = snapshot();
  EXPECT_EQ(closed.root, std::nullopt);
  EXPECT_EQ(closed.tree.root, std::nullopt);
  EXPECT_EQ(closed.sort_type, ex::ExplorerSortType::DateAsc);
  // A second restart shows that the sort is restored even when there is no folder to open. The
  // answer is then the same as when nothing was ever saved.
  start();
  EXPECT_EQ(call("restore_explorer_working_folder"), Answer::resolved(R"({"restored":false,"failed_path":null})"));
  EXPECT_EQ(snapshot().sort_type, ex::ExplorerSortType::DateAsc);
}

// The folder is deleted between two starts. Restoring must name it in failed_path and send no
// event, yet still apply the saved mode. The file keeps the folder, so a later start can try it
// again.
TEST_F(ExplorerViewCommandsTest, ASavedFolderThatIsGoneIsReportedAndKeptInTheFile) {
  const fs::path gone = work_.folder("gone");
  call("set_explorer_display_mode", R"({"mode":"KifuOnly"})");
  call("open_working_folder", R"({"path":)" + path_json(gone) + "}");
  fs::remove_all(gone);
  start();
  take_events();
  EXPECT_EQ(call("restore_explorer_working_folder"),
            Answer::resolved(R"({"restored":false,"failed_path":)" + path_json(gone) + "}"));
  EXPECT_TRUE(take_events().empty());
  EXPECT_EQ(snapshot().display_mode, ex::ExplorerDisplayMode::KifuOnly);
  EXPECT_EQ(snapshot().root, std::nullopt);
  EXPECT_EQ(explorer_json(), settings_json(gone, "KifuOnly", "NameAsc"));
}

TEST_F(ExplorerViewCommandsTest, HiddenFilesAreCountedInsideTheWorkingFolderOnly) {
  for (const char* name : {"w/a.kif", "w/b.KIF", "w/c.txt", "w/sub/d.csa", "w/sub/readme"}) work_.file(name);
  work_.file("outside/x.txt");
  const std::string w = path_json(work_ / "w");
  // Before a folder is opened there is nothing to be inside of, so the answer is 0 even for a path
  // that holds hidden files.
  EXPECT_EQ(call("count_explorer_hidden_files", R"({"paths":[)" + w + "]}"), Answer::resolved("0"));
  call("open_working_folder", R"({"path":)" + w + "}");
  take_events();
  struct Case {
    std::vector<fs::path> paths;
    std::string count;
  };
  // In w the hidden files are c.txt and sub/readme, which gives 2; b.KIF is not counted, so the
  // case of the extension does not matter. Adding w/sub counts readme a second time and gives 3,
  // as overlapping paths are not merged. A file named directly, such as w/c.txt, adds nothing. The
  // two outside paths are dropped before counting, and an empty list gives 0.
  const std::vector<Case> cases = {
      {{work_ / "w"}, "2"},
      {{work_ / "w", work_ / "w/sub"}, "3"},
      {{work_ / "w/c.txt"}, "0"},
      {{work_ / "outside"}, "0"},
      {{work_ / "w/../outside"}, "0"},
      {{}, "0"},
  };
  for (const Case& c : cases) {
    std::string list;
    // Joins the paths with commas, none before the first, so an empty case becomes the valid list
    // [].
    for (const fs::path& path : c.paths) list += (list.empty() ? "" : ",") + path_json(path);
    EXPECT_EQ(call("count_explorer_hidden_files", R"({"paths":[)" + list + "]}"), Answer::resolved(c.count)) << list;
  }
  // Counting only reads, so no event may follow from any case.
  EXPECT_TRUE(take_events().empty());
}

}  // namespace working_folder_commands_test
}  // namespace
}  // namespace tavum::app::commands::explorer
