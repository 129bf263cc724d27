// The commands that change the working folder's files, through the dispatcher over real folders: the
// answer, the tree on disk, the events, the current file and the recent list.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/app/commands/explorer/testing/explorer_commands_fixture.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "src/app/state/explorer/confined_files.hpp"
#include "src/record/converter/kif.hpp"

namespace tavum::app::commands::explorer {
namespace {
namespace file_commands_test {

namespace fs = std::filesystem;

constexpr std::string_view kOnlyExplorer = R"({"updates":["Explorer"]})";
// The tests compare the exact text, in which File comes first although emit_explorer names
// Explorer first.
constexpr std::string_view kExplorerAndFile = R"({"updates":["File","Explorer"]})";

// A record's text without its "tavum-data" line, which carries ids that differ from one export to the next.
std::string without_data_line(std::string_view text) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // end is moved past the line break, so each line keeps its own. A last line without a break
    // finds npos and ends at the text's size, which also ends the loop.
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    if (!line.starts_with("tavum-data")) kept += line;
    start = end;
  }
  return kept;
}

// System calls with a hook run before each changing call: failures and races injected there.
class HookedCalls : public state::explorer::FileCalls {
 public:
  std::function<int()> before_rename;  // a non-zero result is the call's errno
  std::function<void()> before_create;

  // An injected failure looks like one of the system call: errno is set and the result is -1. With
  // a zero result the real call still runs, so a hook can also just change the disk right before
  // it.
  int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) override {
    if (before_rename) {
      if (const int error = before_rename(); error != 0) {
        errno = error;
        return -1;
      }
    }
    return FileCalls::renameat2(from_folder, from, to_folder, to, flags);
  }
  int mkdirat(int folder, const char* name, mode_t mode) override {
    if (before_create) before_create();
    return FileCalls::mkdirat(folder, name, mode);
  }
  // Files are created through openat, but so are plain openings. Only those with O_CREAT run the
  // hook, or the race would be set off too early, while something is merely being opened.
  int openat(int folder, const char* name, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0 && before_create) before_create();
    return FileCalls::openat(folder, name, flags, mode);
  }
};

// Sets the current file directly, with no file command involved. The shared pointer is taken by
// value so that the coroutine's frame keeps the state alive.
async::Task<void> set_current(std::shared_ptr<state::AppState> state, std::optional<fs::path> path) {
  (co_await state->file->write())->set_current_file(path);
}
// Returns a copy made under the read lock, so a test can look at it after the lock is released.
async::Task<state::file::FileState> file_state(std::shared_ptr<state::AppState> state) {
  co_return *co_await state->file->read();
}
async::Task<void> use_calls(std::shared_ptr<state::AppState> state, std::shared_ptr<state::explorer::FileCalls> calls) {
  (co_await state->explorer->write())->set_file_calls(std::move(calls));
}

// Works in the folder w, opened as the working folder. The helpers take paths relative to it, turn
// them into the command's JSON arguments and return the answer.
class ExplorerFileCommandsTest : public testing::ExplorerCommandsFixture {
 protected:
  void SetUp() override {
    ExplorerCommandsFixture::SetUp();
    w_ = work_.folder("w");
    EXPECT_EQ(call("open_working_folder", R"({"path":)" + path_json(w_) + "}"), Answer::resolved("null"));
    // Drops the events of the opening, so that each test counts only those of its own commands.
    take_events();
  }
  std::string list(const std::vector<std::string>& relative) const {
    std::string text = "[";
    // The text starts as "[" with size 1, so the comma is left out before the first path and added
    // before each later one. An empty list gives "[]".
    for (const std::string& name : relative) text += (text.size() > 1 ? "," : "") + path_json(w_ / name);
    return text + "]";
  }
  // An empty dest means the working folder itself.
  Answer paste(const std::vector<std::string>& sources, const std::string& dest) {
    return call("copy_explorer_items", R"({"sources":)" + list(sources) + R"(,"dest":)" + path_json(w_ / dest) + "}");
  }
  Answer move(const std::vector<std::string>& sources, const std::string& dest) {
    return call("move_explorer_items", R"({"sources":)" + list(sources) + R"(,"dest":)" + path_json(w_ / dest) + "}");
  }
  Answer remove(const std::vector<std::string>& paths) {
    return call("delete_explorer_items", R"({"paths":)" + list(paths) + "}");
  }
  Answer rename(const std::string& path, const std::string& name) {
    return call("rename_explorer_item",
                R"({"path":)" + path_json(w_ / path) + R"(,"newName":)" + json_text_of(name) + "}");
  }
  Answer create(const std::string& command, const std::string& parent, const std::string& name) {
    return call(command, R"({"parentPath":)" + path_json(w_ / parent) + R"(,"name":)" + json_text_of(name) + "}");
  }
  // Names go through the JSON writer because some tests use backslashes and tabs, which have to be
  // escaped.
  static std::string json_text_of(const std::string& text) { return json::write(json::JsonValue(text)); }
  // The text is inserted without escaping, so it must hold no quote or backslash.
  static Answer io(std::string_view text) { return Answer::rejected(R"({"Io":")" + std::string(text) + R"("})"); }
  std::vector<std::string> tree() const { return work_.listing("w"); }
  state::file::FileState files() { return *runtime_.block_on(file_state(state_)); }
  // Replaces the explorer's system calls from here on. The test keeps its own pointer when it
  // wants to change the hooks later.
  void hook(std::shared_ptr<HookedCalls> calls) { (void)runtime_.block_on(use_calls(state_, std::move(calls))); }

  fs::path w_;
};

// Written out again because the command file keeps its texts in an unnamed namespace. A change of
// wording there has to be repeated here.
const std::string kPasteFailed = "貼り付けできませんでした";
const std::string kMoveFailed = "移動できませんでした";
const std::string kDeleteFailed = "削除できませんでした";
const std::string kRenameFailed = "名前を変更できませんでした（名前に使えない文字が含まれているか、同名のものがあります）";
const std::string kFolderFailed = "フォルダを作成できませんでした（名前に使えない文字が含まれているか、同名のものがあります）";
const std::string kKifuFailed = "棋譜を作成できませんでした（名前に使えない文字が含まれているか、同名のものがあります）";

TEST_F(ExplorerFileCommandsTest, PasteCopiesTopLevelItemsUnderFreeNames) {
  work_.file("w/a/x.kif", "x");
  work_.file("w/c.kif", "c");
  work_.folder("w/dst");
  // Two items are kept, a and c.kif. a/x.kif arrives inside dst/a and not a second time beside it.
  EXPECT_EQ(paste({"a", "a/x.kif", "c.kif"}, "dst"), Answer::resolved("null"));
  // Pasting a file into its own folder finds the name taken, so the first paste makes "c (copy
  // 1).kif" and the second "c (copy 2).kif".
  EXPECT_EQ(paste({"c.kif"}, ""), Answer::resolved("null"));
  EXPECT_EQ(paste({"c.kif"}, ""), Answer::resolved("null"));
  // The listing marks folders with a final slash. The copies come before c.kif because a space
  // sorts before a dot.
  EXPECT_EQ(tree(), (std::vector<std::string>{"a/", "a/x.kif", "c (copy 1).kif", "c (copy 2).kif", "c.kif", "dst/",
                                              "dst/a/", "dst/a/x.kif", "dst/c.kif"}));
  EXPECT_EQ(work_.read("w/dst/a/x.kif"), "x");
  EXPECT_EQ(take_events(), std::vector<std::string>(3, std::string(kOnlyExplorer)));

  const std::vector<std::string> before = tree();
  EXPECT_EQ(paste({"a"}, "a"), io(kPasteFailed));             // into itself: skipped
  EXPECT_EQ(paste({"c.kif"}, "c.kif"), io(kPasteFailed));     // into a file
  EXPECT_EQ(paste({"c.kif"}, "missing"), io(kPasteFailed));
  EXPECT_EQ(paste({"../outside.kif"}, "dst"), io(kPasteFailed));
  // Nothing asked for means nothing failed: zero of zero copied is a success, and it is announced
  // like the four refusals above.
  EXPECT_EQ(paste({}, "dst"), Answer::resolved("null"));
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(take_events(), std::vector<std::string>(5, std::string(kOnlyExplorer)));
}

TEST_F(ExplorerFileCommandsTest, MoveAvoidsCollisionsAndFollowsTheCurrentFile) {
  work_.file("w/a.kif", "new");
  work_.file("w/sub/a.kif", "old");
  work_.file("w/f/g.kif", "g");
  work_.file("w/notes");
  work_.file("w/sub/notes");
  (void)runtime_.block_on(set_current(state_, w_ / "f/g.kif"));

  // Of the four items three are kept, as f/g.kif goes along with f. The number goes before an
  // extension, as in "a (copy 1).kif", and at the end of a name that has none, as in "notes (copy
  // 1)".
  EXPECT_EQ(move({"a.kif", "notes", "f", "f/g.kif"}, "sub"), Answer::resolved("null"));
  EXPECT_EQ(tree(), (std::vector<std::string>{"sub/", "sub/a (copy 1).kif", "sub/a.kif", "sub/f/", "sub/f/g.kif",
                                              "sub/notes", "sub/notes (copy 1)"}));
  EXPECT_EQ(work_.read("w/sub/a.kif"), "old");
  // The current file was not moved by itself but along with its folder f, and that is enough for
  // File to be in the event.
  EXPECT_EQ(take_events(), std::vector<std::string>{std::string(kExplorerAndFile)});
  const state::file::FileState followed = files();
  EXPECT_EQ(followed.current, w_ / "sub/f/g.kif");
  EXPECT_EQ(followed.recent.recent.front(), w_ / "sub/f/g.kif");
  const json::JsonValue saved = store::testing::json_of(*read("recent_files.json"));
  // The list on disk must have followed too, not just the one in memory. It sits one level down,
  // in "recent" within "recent".
  EXPECT_EQ(saved.find("recent")->find("recent")->as_array().front().as_string(), (w_ / "sub/f/g.kif").string());

  const std::vector<std::string> before = tree();
  EXPECT_EQ(move({"sub/a.kif"}, "sub"), io(kMoveFailed));  // already there
  EXPECT_EQ(move({"sub"}, "sub/f"), io(kMoveFailed));      // into its own subfolder
  EXPECT_EQ(move({"../x"}, "sub"), io(kMoveFailed));
  EXPECT_EQ(move({"sub/notes"}, ".."), io(kMoveFailed));
  // The first of the two does move, to the top of w, so one of two is done and the answer is a
  // failure. The next line relies on this and moves that file back.
  EXPECT_EQ(move({"sub/a.kif", "sub/a.kif"}, ""), io(kMoveFailed));  // the second is gone
  EXPECT_EQ(move({"a.kif"}, "sub"), Answer::resolved("null"));
  // Five refusals and the move back make six events. None names File, since the current file stays
  // in sub/f.
  EXPECT_EQ(take_events(), std::vector<std::string>(6, std::string(kOnlyExplorer)));
  EXPECT_EQ(files().current, w_ / "sub/f/g.kif");
}

TEST_F(ExplorerFileCommandsTest, AMoveAcrossFileSystemsCopiesAndRemovesTheSource) {
  work_.file("w/d/x.kif", "x");
  work_.link("w/d/ln", "x.kif");
  work_.folder("w/to");
  work_.file("w/to/d/taken");  // the fallback's first target exists: the next name
  auto calls = std::make_shared<HookedCalls>();
  // EXDEV is what the system answers when source and target lie on different file systems. Here
  // each rename gets it, so the move has to copy the item and then remove the source.
  calls->before_rename = [] { return EXDEV; };
  hook(calls);
  EXPECT_EQ(move({"d"}, "to"), Answer::resolved("null"));
  // The taken d is neither merged into nor replaced: the whole folder arrives as "d (copy 1)", and
  // the source is gone from w.
  EXPECT_EQ(tree(), (std::vector<std::string>{"to/", "to/d (copy 1)/", "to/d (copy 1)/ln@", "to/d (copy 1)/x.kif",
                                              "to/d/", "to/d/taken"}));
  // The link is copied as a link with its text unchanged, not as the contents of the file it
  // points to.
  EXPECT_EQ(fs::read_symlink(w_ / "to/d (copy 1)/ln"), "x.kif");
}

TEST_F(ExplorerFileCommandsTest, DeleteRemovesTopLevelItemsAndClearsTheCurrentFile) {
  work_.file("w/a/x.kif");
  work_.file("w/b.kif");
  work_.file("w/keep.kif");
  (void)runtime_.block_on(set_current(state_, w_ / "a/x.kif"));
  // a/x.kif lies under a and is dropped from the list, so its absence after a is deleted does not
  // count as a failure.
  EXPECT_EQ(remove({"a", "a/x.kif", "b.kif"}), Answer::resolved("null"));
  EXPECT_EQ(tree(), std::vector<std::string>{"keep.kif"});
  EXPECT_EQ(take_events(), std::vector<std::string>{std::string(kExplorerAndFile)});
  EXPECT_EQ(files().current, std::nullopt);

  // A repeated path is not dropped. The first removal succeeds and the second finds nothing, so
  // the answer is a failure although keep.kif is gone.
  EXPECT_EQ(remove({"keep.kif", "keep.kif"}), io(kDeleteFailed));
  EXPECT_EQ(remove({""}), io(kDeleteFailed));  // the working folder itself
  EXPECT_TRUE(fs::exists(w_));
  EXPECT_EQ(take_events(), std::vector<std::string>(2, std::string(kOnlyExplorer)));
}

TEST_F(ExplorerFileCommandsTest, RenameTakesOneFreeNameAndFollowsTheCurrentFile) {
  work_.file("w/f/g.kif");
  work_.file("w/f/taken.kif", "other");
  (void)runtime_.block_on(set_current(state_, w_ / "f/g.kif"));
  // The current file's own name is unchanged, but its path has to take the new folder name:
  // f/g.kif becomes g/g.kif.
  EXPECT_EQ(rename("f", "g"), Answer::resolved("null"));
  EXPECT_EQ(take_events(), std::vector<std::string>{std::string(kExplorerAndFile)});
  EXPECT_EQ(files().current, w_ / "g/g.kif");
  // Names with a separator of either kind, empty and dot names, a control character, a name that
  // is taken, and the item's present name. All eight are refused.
  for (const char* bad : {"a/b", "a\\b", "", ".", "..", "tab\there", "taken.kif", "g.kif"}) {
    EXPECT_EQ(rename("g/g.kif", bad), io(kRenameFailed)) << bad;
  }
  EXPECT_EQ(rename("", "renamed"), io(kRenameFailed));  // the working folder itself
  EXPECT_EQ(tree(), (std::vector<std::string>{"g/", "g/g.kif", "g/taken.kif"}));
  EXPECT_EQ(work_.read("w/g/taken.kif"), "other");
  // Eight refused names and the refused working folder give nine events.
  EXPECT_EQ(take_events(), std::vector<std::string>(9, std::string(kOnlyExplorer)));
}

// The working folder itself, however its path is spelt, is never deleted nor renamed.
TEST_F(ExplorerFileCommandsTest, TheWorkingFolderItselfIsNeitherDeletedNorRenamed) {
  work_.file("w/a/x.kif");
  // The same folder as it stands, with a final slash, with a dot, and by way of a subfolder and
  // back. A plain comparison of path texts would catch only the first.
  for (const fs::path& spelling : {w_, w_ / "", w_ / ".", w_ / "a" / ".."}) {
    SCOPED_TRACE(spelling.string());
    EXPECT_EQ(call("delete_explorer_items", R"({"paths":[)" + path_json(spelling) + "]}"), io(kDeleteFailed));
    EXPECT_EQ(call("rename_explorer_item", R"({"path":)" + path_json(spelling) + R"(,"newName":"renamed"})"),
              io(kRenameFailed));
    EXPECT_EQ(tree(), (std::vector<std::string>{"a/", "a/x.kif"}));
  }
  // A renamed working folder would turn up beside its old place, so its parent is where to look.
  EXPECT_FALSE(fs::exists(w_.parent_path() / "renamed"));
}

TEST_F(ExplorerFileCommandsTest, CreationsWriteTheEvenGameOnceAndTouchNoCurrentFile) {
  const std::string text = *shogi::converter::export_kif(shogi::kifu::Kifu(shogi::BoardSfen()));
  work_.folder("w/sub");
  work_.file("w/taken.kif", "mine");
  struct Case {
    std::string command, parent, name;
    bool created;
    bool shift_jis = false;
  };
  // The answers depend on the order: game.kif is created by the first case and refused as taken by
  // the fifth. The name sub clashes with a folder, not with a file.
  const std::vector<Case> cases = {
      {"create_explorer_kifu_file", "", "game.kif", true, true},
      {"create_explorer_kifu_file", "sub", "GAME.KIF", true, true},
      {"create_explorer_kifu_file", "", "game.kifu", true},
      {"create_explorer_kifu_file", "", "game", true},
      {"create_explorer_kifu_file", "", "game.kif", false},
      {"create_explorer_kifu_file", "", "taken.kif", false},
      {"create_explorer_kifu_file", "", "sub", false},
      {"create_explorer_kifu_file", "missing", "x.kif", false},
      {"create_explorer_kifu_file", "..", "x.kif", false},
      {"create_explorer_folder", "", "new", true},
      {"create_explorer_folder", "", "taken.kif", false},
      {"create_explorer_folder", "missing", "x", false},
  };
  for (const Case& c : cases) {
    // Four bad names come before the case's own, each with an event, which makes the five expected
    // below. None may leave anything on disk, or the case itself would find other contents than it
    // expects.
    for (const char* bad : {"", "a/b", "a\\b", ".."}) {
      EXPECT_FALSE(create(c.command, c.parent, bad).ok) << bad;
    }
    const Answer answer = create(c.command, c.parent, c.name);
    const std::string failure = c.command == "create_explorer_folder" ? kFolderFailed : kKifuFailed;
    EXPECT_EQ(answer, c.created ? Answer::resolved("null") : io(failure)) << c.name;
    EXPECT_EQ(take_events(), std::vector<std::string>(5, std::string(kOnlyExplorer))) << c.name;
    // Only a record that was really created has bytes to look at.
    if (!c.created || c.command == "create_explorer_folder") continue;
    const std::string bytes = work_.read("w/" + (c.parent.empty() ? "" : c.parent + "/") + c.name);
    if (c.shift_jis) {
      EXPECT_NE(bytes, text);
      // Reading the file back as KIF undoes the encoding, so the text can be compared with a fresh
      // export, apart from the line with changing ids.
      const auto decoded = file::decode_kifu_bytes(bytes, shogi::converter::KifuFormat::Kif);
      ASSERT_TRUE(decoded.has_value()) << c.name;
      EXPECT_EQ(without_data_line(*decoded), without_data_line(text)) << c.name;
    } else {
      EXPECT_FALSE(bytes.starts_with("#KIF")) << c.name;
      EXPECT_EQ(without_data_line(bytes), without_data_line(text)) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_directory(w_ / "new"));
  EXPECT_EQ(work_.read("w/taken.kif"), "mine");
  // The new records neither become current nor enter the recent list.
  EXPECT_EQ(files().current, std::nullopt);
  EXPECT_TRUE(files().recent.recent.empty());
}

TEST_F(ExplorerFileCommandsTest, ALinkToAFolderOutsideLeadsNowhere) {
  tavum::testing::TempFolder outside("outside");
  outside.file("x", "secret");
  outside.file("deep/y", "deeper");
  work_.link("w/ln", outside.path());
  work_.file("w/a.kif", "a");
  // Names and contents are recorded separately, since a listing would not show that a file had
  // been rewritten.
  const std::vector<std::string> outside_before = outside.listing();
  auto contents = [&] { return outside.read("x") + "|" + outside.read("deep/y"); };
  const std::string contents_before = contents();

  // From here each command tries to pass through the link, as a source, a destination or a parent,
  // and must be refused without a change on the other side.
  EXPECT_EQ(remove({"ln/x"}), io(kDeleteFailed));
  EXPECT_EQ(remove({"ln/deep"}), io(kDeleteFailed));
  EXPECT_EQ(paste({"a.kif"}, "ln"), io(kPasteFailed));
  EXPECT_EQ(paste({"ln/x"}, ""), io(kPasteFailed));
  EXPECT_EQ(move({"a.kif"}, "ln"), io(kMoveFailed));
  EXPECT_EQ(move({"ln/x"}, ""), io(kMoveFailed));
  EXPECT_EQ(rename("ln/x", "y"), io(kRenameFailed));
  EXPECT_EQ(create("create_explorer_folder", "ln", "new"), io(kFolderFailed));
  EXPECT_EQ(create("create_explorer_kifu_file", "ln", "new.kif"), io(kKifuFailed));
  EXPECT_EQ(outside.listing(), outside_before);
  EXPECT_EQ(contents(), contents_before);

  // The link itself is an item of the working folder and may be deleted. Only the link goes; the
  // folder it points to keeps its files.
  EXPECT_EQ(remove({"ln"}), Answer::resolved("null"));
  EXPECT_EQ(outside.listing(), outside_before);
  // symlink_status looks at the link itself. Plain exists() would follow it and answer for the
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(w_ / "ln")));
}

TEST_F(ExplorerFileCommandsTest, ATargetThatAppearsAtTheLastMomentIsNeverOverwritten) {
  work_.file("w/a.kif", "a");
  work_.folder("w/sub");
  auto calls = std::make_shared<HookedCalls>();
  std::string racing;
  // Puts a foreign file at the target right before the system call, after any earlier look at the
  // folder. The hook reads racing by reference, so each step below only has to set the next name;
  // 0 lets the real rename go on.
  calls->before_rename = [&] {
    if (!racing.empty()) work_.file(racing, "theirs");
    return 0;
  };
  calls->before_create = [&] {
    if (!racing.empty()) work_.file(racing, "theirs");
  };
  hook(calls);

  racing = "w/b.kif";
  // A rename has just one name to try, so the file that turned up makes it fail and keeps its
  // contents.
  EXPECT_EQ(rename("a.kif", "b.kif"), io(kRenameFailed));
  EXPECT_EQ(work_.read("w/b.kif"), "theirs");
  racing = "w/new.kif";
  EXPECT_EQ(create("create_explorer_kifu_file", "", "new.kif"), io(kKifuFailed));
  EXPECT_EQ(work_.read("w/new.kif"), "theirs");
  // The foreign item is a file where a folder was asked for; the name counts as taken all the
  // same.
  racing = "w/newdir";
  EXPECT_EQ(create("create_explorer_folder", "", "newdir"), io(kFolderFailed));
  EXPECT_EQ(work_.read("w/newdir"), "theirs");
  racing = "w/sub/a.kif";
  // The hook runs before each attempt. The first finds sub/a.kif taken and the second goes to "a
  // (copy 1).kif", while the hook merely writes the same foreign text to sub/a.kif again.
  EXPECT_EQ(move({"a.kif"}, "sub"), Answer::resolved("null"));  // the next copy name instead
  EXPECT_EQ(work_.read("w/sub/a.kif"), "theirs");
  EXPECT_EQ(work_.read("w/sub/a (copy 1).kif"), "a");
}

}  // namespace file_commands_test
}  // namespace
}  // namespace tavum::app::commands::explorer
