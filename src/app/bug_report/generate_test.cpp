// The dump as a whole over a real application state, and its sections one by one: the crash text,
// the application's lines, the settings without the session and the folder tree, the session of
// every kind and the record.
#include "src/app/bug_report/generate.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "src/app/commands/testing/settings_fixture.hpp"
#include "src/app/state/session/state_test_support.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::bug_report {
namespace {
namespace generate_test {

namespace fs = std::filesystem;
using state::session::sessions::SessionType;
using state::session::test_support::StateRig;

// Built on the first call and shared by the tests, so the returned reference stays valid.
const Replacements& someone() {
  static const Replacements pairs = home_path_replacements(fs::path("/home/someone"));
  return pairs;
}

// The text from `heading` up to the next heading of level two (or the end).
std::string section_of(const std::string& dump, std::string_view heading) {
  const std::size_t start = dump.find(heading);
  if (start == std::string::npos) return {};
  // The space in the pattern keeps "### " headings inside the section, as their third character is
  // another '#'. The search starts after the heading so that it can't find itself.
  const std::size_t end = dump.find("\n## ", start + heading.size());
  // The + 1 keeps the line break that ends the section's last line. A missing heading gave an
  // empty string above.
  return dump.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// An absent, empty or blank text must leave the dump untouched, without even a heading. The last
// row has a fence inside the text, so the surrounding fence must grow to four backticks.
TEST(CrashSection, OnlyForAGivenTextThatIsNotBlank) {
  struct Row {
    std::optional<std::string> extra;
    std::string section;
  };
  const std::vector<Row> rows = {
      {std::nullopt, ""},
      {"", ""},
      {" \t\n\r\n　 ", ""},
      {"boom", "## クラッシュ情報\n\n```text\nboom\n```\n\n"},
      // Written whole, surrounding blank lines included, and masked.
      {"\n  at /home/someone/a.kif\n\n",
       "## クラッシュ情報\n\n```text\n\n  at /home/<user>/a.kif\n\n```\n\n"},
      {"```\nfenced", "## クラッシュ情報\n\n````text\n```\nfenced\n````\n\n"},
  };
  for (const Row& row : rows) {
    std::string dump;
    write_crash_section(dump, row.extra, someone());
    EXPECT_EQ(dump, row.section) << (row.extra ? *row.extra : "(none)");
  }
}

// Covers ASCII controls, the ideographic space, the no-break space, the em space and the line
// separator. A lone 0xff byte isn't valid UTF-8 and counts as content.
TEST(IsBlank, UnicodeWhiteSpace) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\n\v\f\r"));
  EXPECT_TRUE(is_blank("\u3000\u00a0\u2003\u2028"));
  EXPECT_FALSE(is_blank(" x "));
  EXPECT_FALSE(is_blank("\xff"));
}

TEST(AppInfoSection, VersionsSystemAndTheLocalTimeWithItsOffset) {
  DumpEnvironment environment{
      .app_version = "1.2.3", .framework_name = "WebKitGTK", .framework_version = "2.50.1"};
  const auto now = std::chrono::system_clock::now();
  std::string dump;
  write_app_info_section(dump, environment, now);
  // The time and its offset depend on the machine, so only their shape is matched. No web view
  // version is set and no callback is given, hence the "不明" at the end.
  const std::regex pattern(
      "## アプリ情報\n\n- 生成日時: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} [+-]\\d{2}:\\d{2}\n"
      "- アプリバージョン: 1\\.2\\.3\n- WebKitGTK: 2\\.50\\.1\n- OS: linux \\([a-z0-9_]+\\)\n- WebView: "
      "不明\n\n");
  EXPECT_TRUE(std::regex_match(dump, pattern)) << dump;
  // With no callback the stored version is reported.
  environment.webview_version = "2.50.4";
  dump.clear();
  write_app_info_section(dump, environment, now);
  EXPECT_NE(dump.find("\n- WebView: 2.50.4\n\n"), std::string::npos);

  // The browser shell knows its browser once a page has come, and names the shell in place of the
  // toolkit.
  std::optional<std::string> agent;
  // The lambda holds a reference to agent, so changing agent below changes what this same
  // environment answers. This shows that the version is read on each call and not kept from the
  // first.
  DumpEnvironment browser{.app_version = "1.2.3", .framework_name = "シェル", .framework_version = "ブラウザ (tavum --serve)",
                          .read_webview_version = [&agent] { return agent; }};
  // The first pair is the state before a page has come: the callback answers nothing, no stored
  // version exists, and the line falls back to "不明".
  for (const auto& [seen, line] : {std::pair{std::optional<std::string>{}, std::string("- WebView: 不明\n")},
                                   std::pair{std::optional<std::string>{"Mozilla/5.0 HeadlessChrome/120"},
                                             std::string("- WebView: Mozilla/5.0 HeadlessChrome/120\n")}}) {
    agent = seen;
    dump.clear();
    write_app_info_section(dump, browser, now);
    EXPECT_NE(dump.find("- シェル: ブラウザ (tavum --serve)\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(line), std::string::npos) << dump;
  }
}

// Sets the process's time zone, calls tzset so that the change takes effect, and puts the old
// value back at the end, since other tests in the process share it.
TEST(LocalTimeText, TheOffsetOfTheTimeZone) {
  const char* before = std::getenv("TZ");
  // Copied into a string, because the pointer from getenv may stop being valid once setenv changes
  // the variable.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  using namespace std::chrono;
  // 05:03:12 UTC. Nine hours ahead gives 14:03:12, and three and a half hours behind gives
  // 01:33:12 on the same day.
  const auto time = sys_days{year{2025} / June / 1} + hours{5} + minutes{3} + seconds{12};
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  // POSIX writes the offset with the opposite sign, so "JST-9" lies nine hours east of UTC.
  EXPECT_EQ(local_time_text(time), "2025-06-01 14:03:12 +09:00");
  ::setenv("TZ", "<-0330>3:30", 1);
  ::tzset();
  // An offset with minutes west of UTC: the minus may appear once only, and the minutes must be
  // 30.
  EXPECT_EQ(local_time_text(time), "2025-06-01 01:33:12 -03:30");
  // A variable that wasn't set before is removed again rather than left empty.
  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// Each row brings a fresh session into one state and compares the list of facts exactly. The
// settings after it are checked only at their start and end, so new settings don't break the test.
TEST(SessionSection, EveryKindWithItsCounts) {
  // A record without moves still has one node, its root.
  const std::string counts_of_root =
      "- 本譜の手数: 0\n- ノード数（分岐含む）: 1\n- コメント数: 0\n- 思考結果を持つノード数: 0\n\n";
  const std::string even = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
  struct Row {
    std::string name;
    std::function<void(StateRig&)> set_up;
    std::string list;
  };
  const std::vector<Row> rows = {
      {"record editing", [](StateRig&) {},
       "- 種別: KifuEdit\n- 検討中: false\n- 現在局面SFEN: " + even + "\n" + counts_of_root},
      {"a comment", [](StateRig& rig) { rig.edit("/home/someone/x"); },
       "- 種別: KifuEdit\n- 検討中: false\n- 現在局面SFEN: " + even +
           "\n- 本譜の手数: 0\n- ノード数（分岐含む）: 1\n- コメント数: 1\n- 思考結果を持つノード数: 0\n\n"},
      {"a start-position edit",
       [](StateRig& rig) {
         // An assertion in here returns from the lambda only; the checks after set_up still run.
         ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
         // The first click picks up the pawn on 7g and the second puts it on 7f, which the
         // expected SFEN shows as 2P6 above PP1PPPPPP.
         ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7g")));
         ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
       },
       "- 種別: StartPositionEdit\n- 検討中: false\n- 現在局面SFEN: "
       "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1\n" +
           counts_of_root},
      {"an illegal start position",
       [](StateRig& rig) {
         ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
         // Moves the 8g pawn to 7f, where the seventh file already holds the pawn on 7g. Two
         // unpromoted pawns of one side on a file are illegal, so no SFEN is given, though the
         // record's counts remain.
         ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("8g")));
         ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
       },
       "- 種別: StartPositionEdit\n- 検討中: false\n- 現在局面SFEN: なし\n" + counts_of_root},
      {"a game", [](StateRig& rig) { ASSERT_TRUE(rig.start(SessionType::Game)); },
       "- 種別: Game\n- 検討中: false\n- 現在局面SFEN: " + even + "\n" + counts_of_root},
  };
  for (const Row& row : rows) {
    // A new rig for each row, so no row sees the edits of another.
    StateRig rig;
    row.set_up(rig);
    std::string dump;
    write_session_section(dump, *rig.state, someone());
    const std::string head =
        "## セッション\n\n" + row.list + "### セッション設定\n\n```json\n{\n  \"kifu_edit\": ";
    EXPECT_EQ(dump.substr(0, head.size()), head) << row.name;
    // The last seven bytes are the closing brace, a line break, the three-backtick fence and two
    // line breaks.
    EXPECT_EQ(dump.substr(dump.size() - 7), "}\n```\n\n") << row.name;
  }
}

TEST(RecordSection, TheRecordInKifMaskedOrWhyNot) {
  const std::string heading =
      "## 棋譜（KIF形式）\n\n"
      "`tavum-data` ヘッダには棋譜全体（指し手・分岐・コメント・対局者名・思考結果）が\n"
      "圧縮エンコードされて入っています。ファイルパスは含まれません。\n\n";
  std::string dump;
  // Without a record the heading and the note still come first, followed by the reason.
  write_record_section(dump, std::nullopt, someone());
  EXPECT_EQ(dump, heading + "アクティブなセッションがありません\n\n");

  StateRig rig;
  // Backticks in a comment (KIF writes comment lines after "*") and a path below the home folder.
  rig.edit("```\n/home/someone/棋譜/a.kif");
  dump.clear();
  write_record_section(dump, rig.state->current_kifu()->kifu, someone());
  // The 8 is the length of "```text" with its line break. Three backticks are enough although the
  // comment contains three, because KIF puts "*" before them and the line doesn't start with a
  // fence.
  ASSERT_EQ(dump.substr(0, heading.size() + 8), heading + "```text\n");
  EXPECT_NE(dump.find("\n*```\n"), std::string::npos);
  EXPECT_NE(dump.find("/home/<user>/棋譜/a.kif"), std::string::npos);
  // Searches the whole section, so an unmasked copy of the path anywhere in it fails the test.
  EXPECT_EQ(dump.find("/home/someone"), std::string::npos);
  EXPECT_EQ(dump.substr(dump.size() - 6), "\n```\n\n");
}

// Runs the full generator against the fixture's application state. Tests change environment_ or
// the state first and then call generate, which passes a copy of the environment.
class WholeDump : public commands::testing::SettingsCommandsFixture {
 protected:
  std::string generate(std::optional<std::string> extra = std::nullopt) {
    auto dump = runtime_.block_on(generate_bug_report(environment_, state_, std::move(extra)));
    // Two layers are checked: the outcome of running the task, and the expected value that the
    // generator returns. After a failure the result is an empty string, so the test goes on
    // without reading a missing value.
    EXPECT_TRUE(dump && *dump);
    return dump && *dump ? **dump : std::string();
  }
  // No log folder and no web view version by default; a test that needs one sets it.
  DumpEnvironment environment_{.app_version = "1.0.0",
                               .framework_name = "WebKitGTK",
                               .framework_version = "2.50.0",
                               .home_folder = fs::path("/home/someone")};
};

TEST_F(WholeDump, TheSectionsInOrderWithTheSettingsCutDownAndMasked) {
  fs::create_directories(scratch() / "logs");
  // The temporary stream closes at the end of this statement, so the line is on disk before the
  // dump reads the folder.
  std::ofstream(scratch() / "logs" / "Tavum.log") << "[x][INFO] opened /home/someone/a.kif\n";
  environment_.log_folder = scratch() / "logs";
  // Puts paths below the home folder into the file state, the session settings and the log, so
  // that masking is tested in three sections at once.
  ASSERT_EQ(call("set_current_file", R"({"path":"/home/someone/棋譜/a.kif"})"),
            commands::Answer::resolved("null"));
  state::session::SessionSettings session_settings;
  session_settings.analysis.engine_path = "/home/someone/engines/analyser";
  ASSERT_EQ(call("update_session_settings", R"({"settings":)" + json::write(value_of(session_settings)) + "}"),
            commands::Answer::resolved("null"));
  // Started after the set-up commands, so their messages aren't captured.
  log::ScopedLogCapture logs;
  const std::string dump = generate();

  const std::string start =
      "# 盤翠 バグ報告ダンプ\n\n"
      "アプリの設定・現在の状態・編集中の棋譜・動作ログが含まれます。\n"
      "パスに含まれるユーザー名は `<user>` に置き換えられています。\n\n"
      "## アプリ情報\n\n";
  EXPECT_EQ(dump.substr(0, start.size()), start);
  // Each heading must lie beyond the one before it. Starting at 0 works for the first as well,
  // because the title and the note precede it.
  std::size_t at = 0;
  for (std::string_view heading : {"## アプリ情報\n", "## 設定\n", "## セッション\n", "## 棋譜（KIF形式）\n",
                                   "## ログ（末尾2000行）\n"}) {
    const std::size_t found = dump.find(heading);
    ASSERT_NE(found, std::string::npos) << heading;
    EXPECT_GT(found, at) << heading;
    at = found;
  }
  // No crash text was given, so its heading must be missing too.
  EXPECT_EQ(dump.find("## クラッシュ情報"), std::string::npos);

  const std::string settings = section_of(dump, "## 設定\n");
  ASSERT_EQ(settings.rfind("## 設定\n\n```json\n{\n", 0), 0u);
  // The position just after the line break that ends the opening fence; the JSON runs from there
  // to the last fence of the section.
  const std::size_t open = settings.find('\n', settings.find("```json")) + 1;
  const json::JsonValue value =
      store::testing::json_of(settings.substr(open, settings.rfind("```\n\n") - open));
  std::vector<std::string> keys;
  for (const auto& [key, member] : value.as_object())
    keys.push_back(key);
  // Compared as a complete list, so the test fails if the session is left in, or if a part is
  // added to the settings without being considered here.
  EXPECT_EQ(keys, (std::vector<std::string>{"advanced_settings", "board_design", "display_settings",
                                            "engine_profiles", "explorer", "file", "layout_prefs"}));
  EXPECT_EQ(*value.find("explorer")->find("tree"), json::JsonValue(std::string("(省略)")));
  EXPECT_EQ(*value.find("file")->find("current"), json::JsonValue(std::string("/home/<user>/棋譜/a.kif")));
  // Covers the whole dump, while the checks around it show that the masked forms really are there
  // and the paths weren't simply dropped.
  EXPECT_EQ(dump.find("/home/someone"), std::string::npos);
  EXPECT_NE(section_of(dump, "## セッション\n").find("/home/<user>/engines/analyser"), std::string::npos);
  EXPECT_NE(section_of(dump, "## ログ").find("opened /home/<user>/a.kif"), std::string::npos);

  std::vector<std::string> lines;
  for (const log::Record& record : logs.records()) {
    // Other modules may log during the run, so only messages of this module are compared.
    if (record.target == kBugReportModule) lines.push_back(record.message);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"bug_report: generating",
                                             fmt::format("bug_report: generated ({} bytes)", dump.size())}));
}

// An engine's text option may be an API key: the dump names it and leaves its value out, in the
// engine profiles and in the session settings alike; numbers and flags stay.
TEST_F(WholeDump, TextOptionValuesAreLeftOut) {
  // The answer is the new profile's id as JSON, and it goes unchanged into the next request.
  const commands::Answer added = call("add_engine_profile");
  ASSERT_TRUE(added.ok);
  // One text option and one number in the same profile: the first must lose its value, the second
  // must keep it.
  ASSERT_EQ(call("update_engine_profile_option_values",
                 R"({"id":)" + added.json + R"(,"optionValues":{"ApiKey":{"Str":"sk-profile-1"},"Hash":{"Int":64}}})"),
            commands::Answer::resolved("null"));
  state::session::SessionSettings settings;
  // Text options live in several places, so the analysis engine and a game engine each get one
  // with a value of its own. A leak then shows which place was missed.
  settings.analysis.engine_options.insert_or_assign(shogi::usi::OptionKey{"Password"},
                                                    shogi::usi::OptionValue::text("pw-analysis-2"));
  // The engine of a side is optional, so it needs a configuration before options can be put into
  // it.
  settings.game.black_engine = state::session::sessions::game::GameEngineConfig{};
  settings.game.black_engine->engine_options.insert_or_assign(shogi::usi::OptionKey{"Token"},
                                                              shogi::usi::OptionValue::text("tk-game-3"));
  ASSERT_EQ(call("update_session_settings", R"({"settings":)" + *json::serialize(settings) + "}"),
            commands::Answer::resolved("null"));
  const std::string dump = generate();
  // The values are searched for in the whole dump, not just in the settings sections.
  for (std::string_view secret : {"sk-profile-1", "pw-analysis-2", "tk-game-3"}) {
    EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
  }
  // The names must survive, because a report should still show which options were set.
  for (std::string_view name : {"ApiKey", "Password", "Token"}) EXPECT_NE(dump.find(name), std::string::npos) << name;
  EXPECT_NE(section_of(dump, "## 設定\n").find(R"("Int": 64)"), std::string::npos);
}

// Without a home folder the path in the crash text stays as given.
TEST_F(WholeDump, ACrashTextComesBeforeTheApplicationAndNoHomeMeansNoMasking) {
  environment_.home_folder.reset();
  const std::string dump = generate("failed at /home/someone/x");
  // One search string spans both sections, so it also shows that the application section follows
  // the crash section directly.
  const std::size_t crash =
      dump.find("## クラッシュ情報\n\n```text\nfailed at /home/someone/x\n```\n\n## アプリ情報\n");
  EXPECT_NE(crash, std::string::npos);
  // The fixture's environment has no log folder, so the log section gives its message instead of a
  // tail.
  EXPECT_NE(dump.find("ログファイルが見つかりませんでした"), std::string::npos);
}

}  // namespace generate_test
}  // namespace
}  // namespace tavum::app::bug_report
