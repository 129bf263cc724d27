// The record commands through the dispatcher, on a scratch folder with the fake clipboard: saving
// (events, explorer reload, failures, extensions), opening files of every kind, new records and the
// clipboard both ways.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/commands/file/file_commands.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "src/app/commands/testing/settings_fixture.hpp"
#include "src/record/converter/kif.hpp"
#include "src/record/converter/testing/shuffle_kif.hpp"
#include "src/util/regular_file.hpp"
#include "tavum_testing/file_size_limit.hpp"

namespace tavum::app::commands {
namespace {
namespace record_commands_test {

namespace fs = std::filesystem;
using state::session::sessions::SessionType;
using Updates = std::vector<std::vector<std::string>>;

// Gives each test a records folder under the scratch folder and two ways to reach the app. The
// commands under test go through the dispatcher with call or start, whose answers and
// announcements are then compared. The helpers below skip the dispatcher: they take write access
// to the session on runtime_ and read or change it directly, so a test can set up or inspect a
// session without a command of its own.
class RecordCommands : public testing::SettingsCommandsFixture {
 protected:
  void SetUp() override {
    SettingsCommandsFixture::SetUp();
    records_ = scratch() / "records";
    fs::create_directories(records_);
  }
  // The path goes through json_text, so it arrives as a quoted JSON string: /r/a.kif becomes
  // {"path":"/r/a.kif"}.
  static std::string path_arguments(const fs::path& path) {
    return R"({"path":)" + testing::json_text(path.string()) + "}";
  }
  // Read in binary mode so the bytes can be compared exactly. A file that can't be opened gives an
  // empty string, not an error, so a test that needs the file to exist has to check that
  // separately.
  static std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // next line already sees the whole file. An existing file is truncated first. The folder must
  // exist, since a failed open is not reported.
  void put(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  // Puts the session straight into the given kind. The ASSERT inside a void helper returns only
  // from the helper: the test fails but goes on with its next line.
  void enter(SessionType type) {
    // The coroutine gets everything as parameters and captures nothing. Parameters are copied into
    // the coroutine's frame, while captures would stay in the lambda object and die with it.
    auto start = [](std::shared_ptr<state::AppState> app, async::Runtime* runtime,
                    SessionType target) -> async::Task<bool> {
      auto session = co_await app->session->write();
      auto started = co_await session->start_session(target, state::session::SessionStartServices{*runtime, std::nullopt, {}});
      co_return started.has_value();
    };
    ASSERT_TRUE(*runtime_.block_on(start(state_, &runtime_, type)));
  }
  // Runs f on the session under write access and blocks until it is done, so a lambda passed here
  // may capture the caller's locals by reference. The call to f inside decltype is never
  // evaluated; it only names the result type, which is why f can still be moved afterwards.
  template <class F>
  auto with_session(F f) {
    auto run = [](std::shared_ptr<state::AppState> app, F body) -> async::Task<decltype(f(std::declval<state::session::SessionState&>()))> {
      auto session = co_await app->session->write();
      co_return body(*session);
    };
    return *runtime_.block_on(run(state_, std::move(f)));
  }
  SessionType session_type() {
    return with_session([](state::session::SessionState& s) { return s.session_type(); });
  }
  // A copy of the current record, made anew on each call. A view into it, such as the text from
  // comment_of, has to be used within the same expression, because the copy is destroyed at its
  // end. A root id from one copy fits the next as long as the record was not replaced between the
  // two calls.
  shogi::kifu::Kifu record() {
    return with_session([](state::session::SessionState& s) { return s.current_kifu()->kifu; });
  }
  // The active session is a variant, and the generic lambda reads workspace.changed from whichever
  // kind is held. A new kind of session without that member would not compile here.
  bool changed() {
    return with_session([](state::session::SessionState& s) {
      return std::visit([](const auto& kind) { return kind.workspace.changed; }, s.snapshot().active.variant());
    });
  }
  // Edits the record without a command. That leaves the unsaved-changes flag set, which the
  // refusal tests check afterwards, and puts nothing in take_updates. The text also serves as a
  // marker: finding it later in a file or in the session tells which record is there. The outcome
  // of set_comment is not passed on.
  void comment_root(const std::string& text) {
    with_session([&](state::session::SessionState& s) {
      return s.set_comment(s.current_kifu()->kifu.root_id(), text).has_value();
    });
  }
  // The announcement of the folder being opened is thrown away, so that the next take_updates
  // shows only what the command under test sent.
  void open_folder(const fs::path& folder) {
    ASSERT_EQ(call("open_working_folder", path_arguments(folder)), Answer::resolved("null"));
    (void)take_updates();
  }
  // Returns the file state by value, so a copy taken before a command can be compared with the
  // state after it.
  state::file::FileState file_now() { return read_part(state_->file); }

  fs::path records_;
};

TEST_F(RecordCommands, SavingAnnouncesWhatChangedAndReloadsTheExplorerForANewFileInsideIt) {
  fs::create_directories(records_ / "b");
  // updates lists the expected announcements in order, each being the names of the parts it
  // covers. {{"File", "Session"}} is one announcement of two parts; the edit row expects two
  // announcements, Session alone and then the save's own.
  struct Row {
    std::string name;
    fs::path path;
    bool existing;
    bool in_edit;
    Updates updates;
  };
  const std::vector<Row> rows = {
      {"new inside", records_ / "b" / "new.kif", false, false, {{"Explorer", "File", "Session"}}},
      {"over a file inside", records_ / "b" / "old.kif", true, false, {{"File", "Session"}}},
      // Beside the folder "b", not inside it: names are compared, not text.
      {"bc.kif beside b", records_ / "bc.kif", false, false, {{"File", "Session"}}},
      {"during an edit", records_ / "b" / "edit.kifu", false, true, {{"Session"}, {"Explorer", "File", "Session"}}},
  };
  // The folder "b" is the one being shown, so Explorer is expected only where a save adds a name
  // to it: new.kif and edit.kifu, but not old.kif, which was already listed.
  open_folder(records_ / "b");
  for (const Row& row : rows) {
    if (row.existing) put(row.path, "old");
    if (row.in_edit) enter(SessionType::StartPositionEdit);
    // The text differs in each row, so the file read back at the end of the round must hold this
    // row's record.
    comment_root("saved " + row.name);
    const shogi::kifu::Kifu before = record();
    EXPECT_EQ(call("save_kifu_file", path_arguments(row.path)), Answer::resolved("null")) << row.name;
    EXPECT_EQ(take_updates(), row.updates) << row.name;
    EXPECT_EQ(session_type(), SessionType::KifuEdit) << row.name;
    EXPECT_FALSE(changed()) << row.name;
    EXPECT_EQ(file_now().current, std::optional<fs::path>(row.path)) << row.name;
    EXPECT_EQ(file_now().recent.recent.front(), row.path) << row.name;
    // The recent list in the settings store must match the one in memory, so the save also has to
    // write the list out.
    EXPECT_EQ(stored(store::kRecentFilesStore), value_of(file_now().recent)) << row.name;
    // The file is read back through the importer and not with open_kifu_file, which would replace
    // the session the next row starts from.
    auto reopened = file::import_record_bytes(bytes_of(row.path), shogi::converter::KifuFormat::Kif);
    ASSERT_TRUE(reopened.has_value()) << row.name;
    EXPECT_EQ(reopened->comment_of(reopened->root_id()), std::optional<std::string_view>("saved " + row.name));
  }
}

// The extension is compared without regard to case, so a.KIF passes like a.kif. A name with no
// extension gets its own message instead of an empty extension in the general one.
TEST_F(RecordCommands, OnlyKifAndKifuAreSavedAndNothingChangesOtherwise) {
  const std::pair<std::string, std::string> rows[] = {
      {"a.kif", ""},
      {"a.KIF", ""},
      {"a.kifu", ""},
      {"a.ki2", R"({"Parse":"サポートされていないファイル形式です: .ki2"})"},
      {"a.csa", R"({"Parse":"サポートされていないファイル形式です: .csa"})"},
      {"a", R"({"Parse":"ファイルの拡張子がありません"})"},
  };
  // Each round begins with no current file and no pending announcements. Otherwise the path left
  // by the previous successful save would hide whether a refused one had set it.
  for (const auto& [name, refusal] : rows) {
    (void)call("set_current_file", R"({"path":null})");
    (void)take_updates();
    comment_root("unsaved " + name);
    const Answer answer = call("save_kifu_file", path_arguments(records_ / name));
    // A row without a refusal text expects the save to succeed; the checks after this branch are
    // for refusals only.
    if (refusal.empty()) {
      EXPECT_EQ(answer, Answer::resolved("null")) << name;
      EXPECT_TRUE(fs::exists(records_ / name)) << name;
      continue;
    }
    EXPECT_EQ(answer, Answer::rejected(refusal)) << name;
    EXPECT_FALSE(fs::exists(records_ / name)) << name;
    // A refused save must leave the flag set, or the user could close a record that was never
    // written.
    EXPECT_TRUE(changed()) << name;
    EXPECT_EQ(file_now().current, std::nullopt) << name;
    EXPECT_TRUE(take_updates().empty()) << name;
  }
}

TEST_F(RecordCommands, AFailedSaveLeavesTheOldFileAndTheFileStateAsTheyWere) {
  (void)call("set_current_file", path_arguments(records_ / "current.kif"));
  (void)take_updates();
  comment_root("new text");
  // Saving does not create missing folders: the answer is an error and the folder is still absent
  // afterwards.
  EXPECT_EQ(call("save_kifu_file", path_arguments(records_ / "missing" / "a.kif")),
            Answer::rejected(R"({"Io":"保存先のフォルダが見つかりません"})"));
  EXPECT_FALSE(fs::exists(records_ / "missing"));

  const fs::path target = records_ / "a.kif";
  put(target, "the old record, byte for byte");
  // The size limit lives only inside this lambda, so it is lifted before the checks below read
  // files or print. The old content is 29 bytes and was put there before the limit of 64 applied,
  // so only the save can run into it.
  const Answer failed = [&] {
    const tavum::testing::FileSizeLimit full_disk(64);
    return call("save_kifu_file", path_arguments(target));
  }();
  EXPECT_EQ(failed, Answer::rejected(R"({"Io":"「a.kif」を保存できませんでした"})"));
  EXPECT_EQ(bytes_of(target), "the old record, byte for byte");
  std::vector<std::string> names;
  // current.kif does not show up here because it was only named as the current file and never
  // written. With a single expected name, the unspecified order of the directory listing does not
  // matter.
  for (const auto& entry : fs::directory_iterator(records_)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"a.kif"}) << "no temporary file is left";
  EXPECT_TRUE(changed());
  EXPECT_EQ(file_now().current, std::optional<fs::path>(records_ / "current.kif"));
  EXPECT_TRUE(take_updates().empty());
}

// A file the user made read-only stays as it was, even where the folder would let a rename replace
// it; a link keeps being a link and its file gets the record.
TEST_F(RecordCommands, ASaveKeepsAReadOnlyFileAndWritesThroughALink) {
  const fs::path locked = records_ / "locked.kif";
  put(locked, "the old record");
  // Only the file loses its write permission; the folder stays writable, so a save that merely
  // replaced the directory entry would succeed and lose the old record.
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  comment_root("unsaved");
  EXPECT_EQ(call("save_kifu_file", path_arguments(locked)),
            Answer::rejected(R"({"Io":"「locked.kif」は読み取り専用か、書き込みできない場所にあります"})"));
  EXPECT_EQ(bytes_of(locked), "the old record");
  EXPECT_TRUE(changed());
  EXPECT_TRUE(take_updates().empty());

  fs::create_directories(records_ / "real");
  put(records_ / "real" / "game.kif", "old");
  // A relative link target is resolved from the folder holding the link, so this one points to
  // real/game.kif inside records_.
  fs::create_symlink("real/game.kif", records_ / "link.kif");
  ASSERT_EQ(call("save_kifu_file", path_arguments(records_ / "link.kif")), Answer::resolved("null"));
  EXPECT_TRUE(fs::is_symlink(records_ / "link.kif"));
  auto saved = file::import_record_bytes(bytes_of(records_ / "real" / "game.kif"), shogi::converter::KifuFormat::Kif);
  ASSERT_TRUE(saved.has_value());
  // This is still the record that the locked file refused, so the refusal cost the user nothing
  // and the later save could write it.
  EXPECT_EQ(saved->comment_of(saved->root_id()), std::optional<std::string_view>("unsaved"));
  EXPECT_FALSE(changed());
}

// The file is written and made the current one before the announcement goes out. A rejected
// EventEmit answer therefore does not mean that the save failed, and the file state has to agree
// with what is on disk.
TEST_F(RecordCommands, ASaveWhoseAnnouncementFailsIsStillWritten) {
  sink_->fail_with("the web view is gone");
  EXPECT_EQ(call("save_kifu_file", path_arguments(records_ / "a.kif")),
            Answer::rejected(R"({"EventEmit":"the web view is gone"})"));
  sink_->fail_with("");
  EXPECT_TRUE(fs::exists(records_ / "a.kif"));
  EXPECT_EQ(file_now().current, std::optional<fs::path>(records_ / "a.kif"));
}

TEST_F(RecordCommands, OpeningAnswersEachKindOfFile) {
  shogi::kifu::Kifu sample{shogi::BoardSfen()};
  ASSERT_TRUE(sample.set_comment(sample.root_id(), "開いた").has_value());
  const std::string kif = *shogi::converter::export_kif(sample);
  // bytes without a value means the file is not created, as for missing.kif. titled tells whether
  // the opened path becomes the current file: true for the KIF row, false for the SFEN and KI2
  // rows, which open as records without a file to save back to.
  struct Row {
    std::string name;
    std::optional<std::string> bytes;
    std::string answer;
    bool titled;
  };
  // The order of the rows matters. upper.KIFU sets the current file, the six refusals after it
  // must leave it alone, and game.sfen must then clear it, so the check for no current file has
  // something to detect. The extension in a message is in lower case, .txt for notes.TXT, and a
  // lone ideographic space counts as blank.
  const std::vector<Row> rows = {
      {"upper.KIFU", kif, "null", true},
      {"notes.TXT", "x", R"({"Parse":"サポートされていないファイル形式です: .txt"})", false},
      {"dot.", "x", R"({"Parse":"サポートされていないファイル形式です: ."})", false},
      {"blank.kif", " \n\u3000\n", R"({"Parse":"ファイルが空です"})", false},
      {"looks_ki2.kif", "先手：甲\n▲７六歩 △３四歩\n", R"({"Parse":"KI2形式のようです。拡張子を .ki2 にしてから開いてください"})", false},
      // A move its position does not allow: the reader refuses the record.
      {"malformed.kif", "手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n   2 ７六歩(77)\n",
       R"({"Parse":"棋譜として読み取れませんでした: KIF形式のパースに失敗しました"})", false},
      {"missing.kif", std::nullopt, R"({"Io":"「missing.kif」が見つかりません"})", false},
      {"game.sfen", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "null", false},
      {"game.ki2", "▲７六歩\n△３四歩\n", "null", false},
  };
  for (const Row& row : rows) {
    const fs::path path = records_ / row.name;
    if (row.bytes) put(path, *row.bytes);
    // Marks the record in the session, so that a refusal can be told from an open that replaced it
    // and a successful open has an unsaved change to clear.
    comment_root("edited");
    const state::file::FileState before = file_now();
    const Answer answer = call("open_kifu_file", path_arguments(path));
    EXPECT_EQ(answer, row.answer == "null" ? Answer::resolved("null") : Answer::rejected(row.answer)) << row.name;
    if (row.answer != "null") {
      EXPECT_EQ(file_now(), before) << row.name;
      EXPECT_EQ(record().comment_of(record().root_id()), std::optional<std::string_view>("edited")) << row.name;
      EXPECT_TRUE(take_updates().empty()) << row.name;
      continue;
    }
    EXPECT_EQ(take_updates(), (Updates{{"File", "Session"}})) << row.name;
    EXPECT_FALSE(changed()) << row.name;
    if (row.titled) {
      EXPECT_EQ(file_now().current, std::optional<fs::path>(path));
      EXPECT_EQ(file_now().recent.recent.front(), path);
      EXPECT_EQ(stored(store::kRecentFilesStore), value_of(file_now().recent));
    } else {
      EXPECT_EQ(file_now().current, std::nullopt) << row.name;
      // Records opened without becoming the current file do not enter the recent list either.
      EXPECT_EQ(file_now().recent, before.recent) << row.name;
    }
  }
}

// A FIFO waited for a writer for ever (sixteen of them stopped every command) and /dev/zero filled
// memory: each answers at once now, all sent together, and the record being edited stays.
TEST_F(RecordCommands, OpeningWhatIsNoRecordFileAnswersAtOnce) {
  ASSERT_EQ(::mkfifo((records_ / "fifo.kif").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", records_ / "zero.kif");
  fs::create_directories(records_ / "folder.kif");
  std::ofstream(records_ / "huge.kif").close();
  // One byte over the limit is the smallest size that must be refused. Resizing extends the empty
  // file without writing the data out, so the test needs no 64 MiB buffer.
  fs::resize_file(records_ / "huge.kif", util::kMaxRecordFileBytes + 1);
  const std::pair<std::string, std::string> rows[] = {
      {"fifo.kif", R"({"Io":"「fifo.kif」は通常のファイルではないため開けません"})"},
      {"zero.kif", R"({"Io":"「zero.kif」は通常のファイルではないため開けません"})"},
      {"huge.kif", R"({"Io":"「huge.kif」は大きすぎるため開けません（64 MiBまで）"})"},
      {"folder.kif", R"({"Io":"「folder.kif」を読み込めませんでした"})"},
  };
  comment_root("edited");
  const state::file::FileState before = file_now();
  // Each log sits behind a unique_ptr because the started commands go on using it while the vector
  // grows; logs stored by value would move when it reallocates.
  std::vector<std::pair<std::unique_ptr<testing::AnswerLog>, std::string>> calls;
  // Four rounds of four names give sixteen commands in flight before the runtime is run, so one
  // that waits would hold up the others.
  for (int round = 0; round < 4; ++round) {
    for (const auto& [name, answer] : rows) {
      calls.emplace_back(std::make_unique<testing::AnswerLog>(), answer);
      start(*calls.back().first, "open_kifu_file", path_arguments(records_ / name));
    }
  }
  runtime_.run_until_idle();
  // Comparing the whole list also checks that each command answered exactly once.
  for (const auto& [log, answer] : calls) EXPECT_EQ(log->answers(), std::vector<Answer>{Answer::rejected(answer)});
  EXPECT_EQ(file_now(), before);
  EXPECT_EQ(record().comment_of(record().root_id()), std::optional<std::string_view>("edited"));
  EXPECT_TRUE(take_updates().empty());
}

// The session is entered twice in each round because opening the file already brings it back to
// KifuEdit; without the second enter, create_new_kifu would not be tested against a game or an
// edit.
TEST_F(RecordCommands, OpeningOrANewRecordEndsAGameAndAStartPositionEdit) {
  const fs::path path = records_ / "g.kif";
  ASSERT_EQ(call("save_kifu_file", path_arguments(path)), Answer::resolved("null"));
  for (SessionType kind : {SessionType::Game, SessionType::StartPositionEdit}) {
    enter(kind);
    EXPECT_EQ(call("open_kifu_file", path_arguments(path)), Answer::resolved("null"));
    EXPECT_EQ(session_type(), SessionType::KifuEdit);
    enter(kind);
    EXPECT_EQ(call("create_new_kifu"), Answer::resolved("null"));
    EXPECT_EQ(session_type(), SessionType::KifuEdit);
    EXPECT_EQ(file_now().current, std::nullopt);
    // A fresh record consists of its root node alone.
    EXPECT_EQ(record().nodes().size(), 1u);
  }
}

// The replaced record is freed off the open's path (on the blocking pool), yet freed: its tree, which
// the workspace keeps for its snapshots, goes once the open and the work it left are done, whichever
// kind of session held it. (Under the sanitizers this is also where a read of it after its freeing
// would show.)
TEST_F(RecordCommands, OpeningFreesTheReplacedRecord) {
  const fs::path path = records_ / "next.kif";
  ASSERT_EQ(call("save_kifu_file", path_arguments(path)), Answer::resolved("null"));
  for (SessionType kind : {SessionType::KifuEdit, SessionType::Game}) {
    if (kind != SessionType::KifuEdit) enter(kind);
    // A weak_ptr watches the tree without keeping it alive. The snapshot it comes from is a
    // temporary and is gone when the lambda returns, so it does not hold the tree either.
    const std::weak_ptr<const state::workspace::MoveTreeSnapshot::Nodes> tree = with_session(
        [](state::session::SessionState& s) {
          return std::visit([](const auto& held) { return std::weak_ptr(held.workspace.move_tree.nodes); },
                            s.snapshot().active.variant());
        });
    // Without this check the test could pass for the wrong reason, as a pointer that was empty
    // from the start also counts as expired.
    ASSERT_FALSE(tree.expired());
    EXPECT_EQ(call("open_kifu_file", path_arguments(path)), Answer::resolved("null"));
    EXPECT_TRUE(tree.expired()) << static_cast<int>(kind);
    EXPECT_EQ(session_type(), SessionType::KifuEdit);
    EXPECT_EQ(record().nodes().size(), 1u);
  }
}

// A new record asked for while the old one is being written, both sent at once on the real runtime:
// whichever finishes first, the file becomes the current one only for the record it holds, never for
// the new record.
TEST_F(RecordCommands, ANewRecordAskedForDuringASaveIsNotGivenTheSavedFile) {
  const fs::path path = records_ / "saved.kif";
  async::Runtime runtime(async::RuntimeOptions{4, 2});
  // The commands run on the real runtime's threads but work on the fixture's state_, so the
  // helpers above can prepare and inspect the same session.
  const CommandContext real{&runtime, state_, nullptr, clipboard_};
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    comment_root("the record being saved");
    // The responders hold references to these promises, so both answers are awaited before the
    // round ends and the promises go away.
    std::promise<Answer> saved;
    std::promise<Answer> fresh;
    auto saved_answer = saved.get_future();
    auto fresh_answer = fresh.get_future();
    ASSERT_TRUE(invoke_handler(real, Invocation{"save_kifu_file", testing::args(path_arguments(path)),
                                                Responder([&](Answer a) { saved.set_value(std::move(a)); })}));
    // Sent without waiting for the save, so that the two commands can overlap in either order.
    ASSERT_TRUE(invoke_handler(real, Invocation{"create_new_kifu", testing::args("{}"),
                                                Responder([&](Answer a) { fresh.set_value(std::move(a)); })}));
    // Only there to end a hung run.
    ASSERT_EQ(saved_answer.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    ASSERT_EQ(fresh_answer.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    ASSERT_EQ(saved_answer.get(), Answer::resolved("null"));
    ASSERT_EQ(fresh_answer.get(), Answer::resolved("null"));
    auto written = file::import_record_bytes(bytes_of(path), shogi::converter::KifuFormat::Kif);
    ASSERT_TRUE(written.has_value());
    // What the file holds tells which command reached the record first. With the marker text in
    // it, the old record was saved and has since been replaced, so there must be no current file.
    // Without it, the new record was already in place when the save read it, so the file belongs
    // to it and is current. In both cases the session ends with the uncommented new record.
    const bool old_record_written =
        written->comment_of(written->root_id()) == std::optional<std::string_view>("the record being saved");
    EXPECT_EQ(record().comment_of(record().root_id()), std::nullopt);
    EXPECT_EQ(file_now().current, old_record_written ? std::nullopt : std::optional<fs::path>(path));
  }
}

TEST_F(RecordCommands, TheClipboardGetsTheRecordAndThePositionAndGivesARecord) {
  comment_root("盤翠😀");
  ASSERT_EQ(call("copy_kifu_to_clipboard"), Answer::resolved("null"));
  ASSERT_EQ(call("copy_current_sfen_to_clipboard"), Answer::resolved("null"));
  // The texts are kept in the order they were written: the record first, then the position, which
  // is the starting one as no move was made.
  const std::vector<std::string> written = clipboard_->written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], *shogi::converter::export_kif(record()));
  EXPECT_FALSE(written[0].starts_with("#KIF")) << "the file encoding's first line is not the clipboard's";
  EXPECT_EQ(written[1], "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_TRUE(take_updates().empty());

  // From here the fake clipboard turns down reading as well as writing. The two directions answer
  // differently: a failed copy is an Io error with a message, a failed load a Paste error with a
  // code.
  clipboard_->refuses("held by another program");
  EXPECT_EQ(call("copy_kifu_to_clipboard"), Answer::rejected(R"({"Io":"クリップボードへの書き込みに失敗しました"})"));
  EXPECT_EQ(call("copy_current_sfen_to_clipboard"),
            Answer::rejected(R"({"Io":"クリップボードへの書き込みに失敗しました"})"));
  EXPECT_EQ(call("load_kifu_from_clipboard"), Answer::rejected(R"({"Paste":"ClipboardReadFailed"})"));

  // An answer that begins with a brace is a refusal; the others are JSON strings naming the format
  // that was recognised in the text.
  const std::pair<std::string, std::string> rows[] = {
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", R"("Sfen")"},
      {" \u3000\n", R"({"Paste":"ClipboardEmpty"})"},
      {"▲ほげ\n", R"({"Paste":"InvalidKifu"})"},
      {"▲７六歩\n△３四歩\n", R"("Ki2")"},
  };
  for (const auto& [text, answer] : rows) {
    // Each row gets a current file first, so a successful paste has to clear it: a pasted record
    // belongs to no file.
    clipboard_->holds(text);
    (void)call("set_current_file", path_arguments(records_ / "current.kif"));
    (void)take_updates();
    const Answer got = call("load_kifu_from_clipboard");
    if (answer.starts_with("{")) {
      EXPECT_EQ(got, Answer::rejected(answer)) << text;
      EXPECT_TRUE(take_updates().empty());
      continue;
    }
    EXPECT_EQ(got, Answer::resolved(answer)) << text;
    EXPECT_EQ(take_updates(), (Updates{{"File", "Session"}}));
    EXPECT_EQ(file_now().current, std::nullopt);
  }
}

// A record whose snapshot would pass the answer bound (130,000 plies: 4 MB of text, some 44 MB of
// snapshot) is refused in words whether it is opened or pasted, and the record being edited stays.
TEST_F(RecordCommands, ARecordTooLargeToShowIsRefusedOpenedOrPasted) {
  // The same text goes into the file and onto the clipboard, so the two refusals differ only in
  // what they name as the source.
  const std::string text = shogi::converter::testing::shuffle_kif(130'000);
  put(records_ / "long.kif", text);
  clipboard_->holds(text);
  comment_root("edited");
  (void)take_updates();
  const state::file::FileState before = file_now();
  EXPECT_EQ(call("open_kifu_file", path_arguments(records_ / "long.kif")),
            Answer::rejected(R"({"Io":"「long.kif」は大きすぎるため表示できません（表示データが40 MiBを超えます）"})"));
  EXPECT_EQ(call("load_kifu_from_clipboard"),
            Answer::rejected(R"({"Io":"クリップボードの棋譜は大きすぎるため表示できません（表示データが40 MiBを超えます）"})"));
  EXPECT_TRUE(take_updates().empty());
  EXPECT_EQ(file_now(), before);
  EXPECT_EQ(record().comment_of(record().root_id()), std::optional<std::string_view>("edited"));
  // Still the root alone, so none of the long record's moves reached the session.
  EXPECT_EQ(record().nodes().size(), 1u);
}

// A ten-move game with a variation and a result whose move 6 (line 14) has ASCII digits.
constexpr std::string_view kTypoAtMoveSix =
    "開始日時：2024/01/02 10:00:00\n"
    "棋戦：練習対局\n"
    "手合割：平手\n"
    "先手：Sente\n"
    "後手：Gote\n"
    "手数----指手---------消費時間--\n"
    "   1 ７六歩(77)\n"
    "*初手\n"
    "   2 ３四歩(33)\n"
    "   3 ２六歩(27)\n"
    "   4 ８四歩(83)\n"
    "   5 ２五歩(26)\n"
    "*伸ばす\n"
    "   6 32金(41)\n"
    "   7 ２四歩(25)\n"
    "   8 同　歩(23)\n"
    "   9 同　飛(28)\n"
    "  10 ２三歩打\n"
    "  11 中断\n"
    "まで10手で中断\n"
    "\n"
    "変化：3手\n"
    "   3 ６六歩(67)\n";

TEST_F(RecordCommands, AFileReadOnlyInPartIsMarkedAndNeverOverwrittenWithoutTheUsersWord) {
  const fs::path typo = records_ / "typo.kif";
  put(typo, kTypoAtMoveSix);
  ASSERT_EQ(call("open_kifu_file", path_arguments(typo)), Answer::resolved("null"));
  (void)take_updates();
  const state::file::PartlyRead expected{state::file::UnreadPlace{14, 6}, {}};
  EXPECT_EQ(file_now().partly_read, std::optional(expected));
  // Compared as whole text, so the field names, their order and the nesting of the answer are all
  // fixed here; renaming a field in the file state breaks this on purpose.
  EXPECT_EQ(call("get_file_context").json,
            R"({"current":)" + testing::json_text(typo.string()) + R"(,"recent":{"recent":[)" +
                testing::json_text(typo.string()) +
                R"(]},"auto_save_enabled":false,"confirm_analysis_overwrite":false,)"
                R"("partly_read":{"stopped":{"line":14,"move":6},"unplaced_variations":[]}})");

  // A comment and a plain save: refused, and the file keeps every line it had.
  comment_root("typed after opening");
  // The refusal concerns this path only. The same record can be saved elsewhere, as the next step
  // shows, because no unread lines are lost there.
  EXPECT_EQ(call("save_kifu_file", path_arguments(typo)),
            Answer::rejected(R"({"InvalidState":"このファイルは一部しか読み込めなかったため、上書きすると読み込めなかった部分が失われます"})"));
  EXPECT_EQ(bytes_of(typo), kTypoAtMoveSix);
  EXPECT_TRUE(changed());
  EXPECT_TRUE(take_updates().empty());

  // Saved under another name: written there, the mark gone with the old file.
  const fs::path copy = records_ / "copy.kif";
  EXPECT_EQ(call("save_kifu_file", path_arguments(copy)), Answer::resolved("null"));
  EXPECT_EQ(file_now().current, std::optional(copy));
  EXPECT_EQ(file_now().partly_read, std::nullopt);
  EXPECT_EQ(bytes_of(typo), kTypoAtMoveSix);

  // Opened again, and the user says the file may be replaced.
  ASSERT_EQ(call("open_kifu_file", path_arguments(typo)), Answer::resolved("null"));
  EXPECT_EQ(file_now().partly_read, std::optional(expected));
  (void)take_updates();
  EXPECT_EQ(call("drop_partly_read_mark"), Answer::resolved("null"));
  // Only File is announced, since the mark is part of the file state and the record itself is
  // untouched.
  EXPECT_EQ(take_updates(), (Updates{{"File"}}));
  EXPECT_EQ(call("save_kifu_file", path_arguments(typo)), Answer::resolved("null"));
  // The save wrote the part that had been read, so the file no longer matches the original text
  // and can now be read whole, which the next open relies on.
  EXPECT_NE(bytes_of(typo), kTypoAtMoveSix);

  // A record read whole carries no mark, nor does a new one.
  ASSERT_EQ(call("open_kifu_file", path_arguments(typo)), Answer::resolved("null"));
  EXPECT_EQ(file_now().partly_read, std::nullopt);
  // The unreadable line is put back so that the open sets the mark again; only then does its
  // absence after create_new_kifu show that the new record cleared it.
  put(typo, kTypoAtMoveSix);
  ASSERT_EQ(call("open_kifu_file", path_arguments(typo)), Answer::resolved("null"));
  ASSERT_EQ(call("create_new_kifu"), Answer::resolved("null"));
  EXPECT_EQ(file_now().partly_read, std::nullopt);

  // The clipboard tells the same.
  clipboard_->holds(std::string(kTypoAtMoveSix));
  // A record read only in part still counts as a successful paste; the mark alone tells that
  // something is missing. The KI2 text pasted next is read whole and has to remove it.
  EXPECT_EQ(call("load_kifu_from_clipboard"), Answer::resolved(R"("Kif")"));
  EXPECT_EQ(file_now().partly_read, std::optional(expected));
  clipboard_->holds("▲７六歩\n△３四歩\n");
  EXPECT_EQ(call("load_kifu_from_clipboard"), Answer::resolved(R"("Ki2")"));
  EXPECT_EQ(file_now().partly_read, std::nullopt);
}

}  // namespace record_commands_test
}  // namespace
}  // namespace tavum::app::commands
