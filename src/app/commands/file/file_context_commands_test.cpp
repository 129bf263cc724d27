// The file state's commands through the dispatcher: the file context, the current file with the
// recent list it feeds, whether a path names anything, and the two file settings with their file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "src/app/commands/file/file_commands.hpp"
#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace file_context_commands_test {

namespace fs = std::filesystem;
using Updates = std::vector<std::vector<std::string>>;

// Drives the file state's commands by name with JSON arguments and checks what each call leaves
// behind: the answer, the state in memory, the stored file, the announced updates and the log
// lines. The fixture supplies the state, its settings folder and the update sink, and the tests
// use its calls to take updates or make saving and announcing fail. Taking the updates after a
// call keeps them from being counted for the next one. Rows in the table tests of the setters
// build on the state left by the row before, so their order matters.
class FileContextCommands : public testing::SettingsCommandsFixture {
 protected:
  state::file::FileState file_now() { return read_part(state_->file); }
  static std::string path_arguments(std::string_view path) {
    return R"({"path":)" + testing::json_text(path) + "}";
  }
  std::vector<std::string> file_lines(const log::ScopedLogCapture& capture) {
    std::vector<std::string> lines;
    for (const log::Record& record : capture.records()) {
      // Only the commands' and the file state's own lines are kept, so exact comparisons do not
      // depend on what other modules log.
      if (record.target == file::kFileCommands || record.target == state::file::kFileModule) {
        lines.push_back(record.message);
      }
    }
    return lines;
  }
};

TEST_F(FileContextCommands, TheContextAfterStartComesFromTheTwoFiles) {
  EXPECT_EQ(call("get_file_context"),
            Answer::resolved(
                R"({"current":null,"recent":{"recent":[]},"auto_save_enabled":false,"confirm_analysis_overwrite":false,"partly_read":null})"));

  // The recent paths are stored newest first and must come back in that order. The current file is
  // in neither store, so it is null after a start.
  write("recent_files.json", R"({"_version":0,"recent":{"recent":["/r/b.kif","/r/a.kif"]}})");
  write("file_settings.json",
        R"({"_version":0,"settings":{"auto_save_enabled":true,"confirm_analysis_overwrite":false}})");
  // The state was built before these files were written, so it has to be built again to read them.
  rebuild_state();
  // Started after the rebuild, so lines logged while loading are not among the two expected ones.
  log::ScopedLogCapture capture;
  EXPECT_EQ(
      call("get_file_context"),
      Answer::resolved(
          R"({"current":null,"recent":{"recent":["/r/b.kif","/r/a.kif"]},"auto_save_enabled":true,"confirm_analysis_overwrite":false,"partly_read":null})"));
  EXPECT_EQ(file_lines(capture),
            (std::vector<std::string>{"Command: get_file_context", "Command: get_file_context - success"}));
  EXPECT_TRUE(take_updates().empty());
}

TEST_F(FileContextCommands, ACurrentPathThatIsNoUtf8StillReachesTheInterface) {
  ASSERT_EQ(call("set_current_file", path_arguments("/r/a.kif")), Answer::resolved("null"));
  // The odd byte goes straight into the state, not through a command argument. The lambda captures
  // nothing and takes the shared pointer by value, so the coroutine itself keeps the state alive.
  auto set_odd_name = [](std::shared_ptr<state::AppState> state) -> async::Task<void> {
    auto file = co_await state->file->write();
    file->current = fs::path("/r/\xff.kif");
  };
  runtime_.block_on(set_odd_name(state_));
  const Answer answer = call("get_file_context");
  EXPECT_TRUE(answer.ok) << answer.json;
  // EF BF BD is U+FFFD, the replacement character: the one invalid byte is shown as one such
  // character and the rest of the path is unchanged.
  EXPECT_NE(answer.json.find("\"current\":\"/r/\xEF\xBF\xBD.kif\""), std::string::npos) << answer.json;
}

TEST_F(FileContextCommands, SettingTheCurrentFileFeedsTheRecentListAndItsFile) {
  struct Row {
    std::string arguments;
    std::optional<std::string> current;
    std::vector<std::string> recent;
  };
  // One after the other, each on the state the row before left.
  std::vector<Row> rows = {
      {path_arguments("/r/a.kif"), "/r/a.kif", {"/r/a.kif"}},
      {path_arguments("/r/b.kif"), "/r/b.kif", {"/r/b.kif", "/r/a.kif"}},
      // Already in the list: moved to the front, not listed twice.
      {path_arguments("/r/a.kif"), "/r/a.kif", {"/r/a.kif", "/r/b.kif"}},
      // Cleared: the list stays, and its file is written all the same.
      {R"({"path":null})", std::nullopt, {"/r/a.kif", "/r/b.kif"}},
      {"{}", std::nullopt, {"/r/a.kif", "/r/b.kif"}},
  };
  for (const Row& row : rows) {
    // Made anew for each row, so the count of replaced files below belongs to that row's call
    // alone.
    testing::ReplacedFiles replaced(folder());
    log::ScopedLogCapture capture;
    EXPECT_EQ(call("set_current_file", row.arguments), Answer::resolved("null")) << row.arguments;
    const state::file::FileState file = file_now();
    EXPECT_EQ(file.current, row.current ? std::optional<fs::path>(*row.current) : std::nullopt) << row.arguments;
    std::vector<std::string> recent;
    for (const fs::path& path : file.recent.recent) recent.push_back(path.string());
    EXPECT_EQ(recent, row.recent) << row.arguments;
    EXPECT_EQ(stored(store::kRecentFilesStore), value_of(file.recent)) << row.arguments;
    // Exactly one write of the recent list, also for the rows that only clear the current file,
    // and none of the settings file.
    EXPECT_EQ(replaced.take(), (std::map<std::string, int>{{"recent_files.json", 1}})) << row.arguments;
    EXPECT_EQ(take_updates(), (Updates{{"File"}})) << row.arguments;
    const std::string shown = row.current ? "Some(\"" + *row.current + "\")" : "None";
    // The state's line stands between the command's two, because the body logs before it takes the
    // lock and again after the change and the save.
    EXPECT_EQ(file_lines(capture), (std::vector<std::string>{"Command: set_current_file - path: " + shown,
                                                             "FileState::set_current_file: path=" + shown,
                                                             "Command: set_current_file - success"}));
  }
}

// Ten paths are kept. After 1.kif to 11.kif the list runs from 11.kif at the front to 2.kif at the
// back, and 1.kif is gone.
TEST_F(FileContextCommands, TheEleventhRecentFileDropsTheOldest) {
  for (int i = 1; i <= 11; ++i) {
    ASSERT_EQ(call("set_current_file", path_arguments("/r/" + std::to_string(i) + ".kif")), Answer::resolved("null"));
  }
  const state::file::FileState file = file_now();
  // An ASSERT, since front() and back() below need a list that is not empty.
  ASSERT_EQ(file.recent.recent.size(), 10u);
  EXPECT_EQ(file.recent.recent.front(), fs::path("/r/11.kif"));
  EXPECT_EQ(file.recent.recent.back(), fs::path("/r/2.kif"));
}

TEST_F(FileContextCommands, AFailedRecentSaveKeepsTheChangeAndStillSucceeds) {
  // With a regular file where the settings folder was, nothing can be created inside it and the
  // save fails. set_current_file discards that result, so the answer is still a success.
  replace_folder_with_regular_file();
  EXPECT_EQ(call("set_current_file", path_arguments("/r/a.kif")), Answer::resolved("null"));
  EXPECT_EQ(file_now().current, std::optional<fs::path>("/r/a.kif"));
  EXPECT_EQ(take_updates(), (Updates{{"File"}}));
}

TEST_F(FileContextCommands, KifuFileExistsForAnythingWithMetadata) {
  const fs::path base = scratch() / "exists";
  fs::create_directories(base / "folder");
  std::ofstream(base / "notes.txt") << "x";
  std::ofstream(base / "game.kif") << "x";
  // The link's target does not exist. stat follows links, so the dangling link counts as missing
  // although the link itself is there.
  fs::create_symlink(base / "gone", base / "dangling");
  // The path below notes.txt treats a regular file as a folder; stat fails for that too, and the
  // answer is false, not an error.
  const std::pair<fs::path, bool> rows[] = {
      {base / "folder", true},           {base / "notes.txt", true},
      {base / "game.kif", true},         {base / "missing.kif", false},
      {base / "notes.txt" / "x", false}, {base / "dangling", false},
  };
  log::ScopedLogCapture capture;
  for (const auto& [path, exists] : rows) {
    EXPECT_EQ(call("kifu_file_exists", path_arguments(path.string())), Answer::resolved(exists ? "true" : "false"))
        << path;
  }
  EXPECT_TRUE(file_lines(capture).empty());
  EXPECT_TRUE(take_updates().empty());
}

TEST_F(FileContextCommands, EachSettingIsSavedWithTheOtherAndAnnouncedAlsoWhenUnchanged) {
  struct Row {
    std::string command;
    bool value;
    // What both settings hold after the row, auto save first. Row three turns auto save on and
    // gives {true, true}, because the confirmation set earlier must survive.
    state::file::FileSettings after;
  };
  // One after the other: the second row sets the value already held.
  const Row rows[] = {
      {"set_confirm_analysis_overwrite", true, {false, true}},
      {"set_confirm_analysis_overwrite", true, {false, true}},
      {"set_auto_save_enabled", true, {true, true}},
      {"set_auto_save_enabled", false, {false, true}},
      {"set_confirm_analysis_overwrite", false, {false, false}},
  };
  for (const Row& row : rows) {
    testing::ReplacedFiles replaced(folder());
    log::ScopedLogCapture capture;
    const std::string value = row.value ? "true" : "false";
    EXPECT_EQ(call(row.command, R"({"enabled":)" + value + "}"), Answer::resolved("null")) << row.command;
    EXPECT_EQ(state::file::file_settings(file_now()), row.after) << row.command;
    EXPECT_EQ(stored(store::kFileSettingsStore), value_of(row.after)) << row.command;
    // One write per call, also for the second row, whose value was already held.
    EXPECT_EQ(replaced.take(), (std::map<std::string, int>{{"file_settings.json", 1}})) << row.command;
    EXPECT_EQ(take_updates(), (Updates{{"File"}})) << row.command;
    // Two lines only: unlike set_current_file, these commands log no success line.
    EXPECT_EQ(file_lines(capture), (std::vector<std::string>{"Command: " + row.command + " - enabled: " + value,
                                                             "FileState::" + row.command + ": enabled=" + value}));
  }
}

TEST_F(FileContextCommands, AFailedSettingsSaveIsAnsweredWithTheChangeKeptAndAnnounced) {
  replace_folder_with_regular_file();
  // Unlike the recent list, a failed settings save is answered as an error. The announcement is
  // still sent, because the body emits before it settles the two results into one answer.
  EXPECT_EQ(call("set_auto_save_enabled", R"({"enabled":true})"),
            Answer::rejected(R"({"Io":"「file_settings.json」を保存できませんでした"})"));
  EXPECT_TRUE(file_now().auto_save_enabled);
  EXPECT_EQ(take_updates(), (Updates{{"File"}}));
}

// The change stays made and saved when it cannot be announced.
TEST_F(FileContextCommands, AFailedAnnouncementIsAnsweredAfterTheChange) {
  sink_->fail_with("the web view is gone");
  EXPECT_EQ(call("set_confirm_analysis_overwrite", R"({"enabled":true})"),
            Answer::rejected(R"({"EventEmit":"the web view is gone"})"));
  // The save comes before the announcement, so the file already holds the new value when the sink
  // fails.
  EXPECT_EQ(stored(store::kFileSettingsStore), value_of(state::file::FileSettings{false, true}));
  EXPECT_EQ(call("set_current_file", path_arguments("/r/a.kif")),
            Answer::rejected(R"({"EventEmit":"the web view is gone"})"));
  EXPECT_EQ(file_now().current, std::optional<fs::path>("/r/a.kif"));
  sink_->fail_with("");
}

// Which of two overlapping values wins is left open. What must hold is that the file ends equal to
// memory, which the body ensures by taking the copy and its save revision under the same lock.
TEST_F(FileContextCommands, OverlappingSettersLeaveTheFileEqualToMemory) {
  for (int round = 0; round < 8; ++round) {
    std::vector<testing::AnswerLog> logs(4);
    start(logs[0], "set_auto_save_enabled", R"({"enabled":true})");
    // The values vary by round so that the pairs sometimes clash: round 0 sends opposite auto save
    // values, round 1 opposite confirmation values, and round 3 both.
    start(logs[1], "set_confirm_analysis_overwrite", round % 2 == 0 ? R"({"enabled":true})" : R"({"enabled":false})");
    start(logs[2], "set_auto_save_enabled", round % 3 == 0 ? R"({"enabled":false})" : R"({"enabled":true})");
    start(logs[3], "set_confirm_analysis_overwrite", R"({"enabled":true})");
    // The four calls are started before the runtime is run to idle, which lets them overlap.
    runtime_.run_until_idle();
    // Each call gets exactly one answer, and a save overtaken by a later one is still a success.
    for (const testing::AnswerLog& log : logs) EXPECT_EQ(log.answers(), (std::vector<Answer>{Answer::resolved("null")}));
    EXPECT_EQ(stored(store::kFileSettingsStore), value_of(state::file::file_settings(file_now()))) << round;
  }
}

TEST_F(FileContextCommands, RefusedArgumentsChangeNothing) {
  // A string for a bool, a required argument left out, a number for a path, and a path with a NUL
  // inside, which c_str() would cut short to "a". An empty object is refused here but accepted by
  // set_current_file, whose path is optional.
  const std::pair<std::string, std::string> rows[] = {
      {"set_auto_save_enabled", R"({"enabled":"true"})"},
      {"set_confirm_analysis_overwrite", "{}"},
      {"set_current_file", R"({"path":3})"},
      {"kifu_file_exists", "{}"},
      {"kifu_file_exists", R"({"path":"a\u0000b"})"},
  };
  for (const auto& [command, arguments] : rows) {
    const Answer answer = call(command, arguments);
    EXPECT_FALSE(answer.ok) << arguments;
    EXPECT_NE(answer.json.find("invalid args"), std::string::npos) << answer.json;
  }
  // Arguments are refused before a body runs, so the state still equals a default one and no
  // settings file has appeared.
  EXPECT_EQ(file_now(), state::file::FileState{});
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(take_updates().empty());
}

}  // namespace file_context_commands_test
}  // namespace
}  // namespace tavum::app::commands
