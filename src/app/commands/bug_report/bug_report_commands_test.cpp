// The two bug-report commands through the dispatcher: the argument `extra` in each of its forms, the
// answer and its log records, and the clipboard both when it takes the dump and when it refuses.
#include <gtest/gtest.h>

#include <regex>

#include "src/app/bug_report/environment.hpp"
#include "src/app/commands/bug_report/bug_report_commands.hpp"
#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace bug_report_commands_test {

namespace fs = std::filesystem;

// Gives each test a fixed environment, so that dumps built within one test differ in nothing but
// their time. The home folder is chosen to match the path in the crash text below, where its user
// name must come out masked.
class BugReportCommands : public testing::SettingsCommandsFixture {
 protected:
  void SetUp() override {
    SettingsCommandsFixture::SetUp();
    context_.dump_environment = std::make_shared<const app::bug_report::DumpEnvironment>(
        app::bug_report::DumpEnvironment{.app_version = "1.0.0",
                                         .framework_name = "WebKitGTK",
                                         .framework_version = "2.50.0",
                                         .home_folder = fs::path("/home/someone")});
  }
  // The dump in the answer, without its time of generation (calls a second apart differ there).
  static std::string dump_of(const Answer& answer) {
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // an answer that does not decode therefore falls through to the empty string.
    EXPECT_TRUE(answer.ok) << answer.json;
    auto text = json::deserialize<std::string>(answer.json);
    EXPECT_TRUE(text.has_value());
    return text ? std::regex_replace(*text, std::regex("- 生成日時: [^\n]*"), "- 生成日時: T")
                : std::string();
  }
  // Keeps the records of the commands' own log target, in order, so that records from other parts
  // cannot upset the exact comparisons.
  static std::vector<std::string> command_lines(const log::ScopedLogCapture& logs) {
    std::vector<std::string> lines;
    for (const log::Record& record : logs.records()) {
      if (record.target == bug_report::kBugReportCommands) lines.push_back(record.message);
    }
    return lines;
  }
};

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "あ" is E3 81 82 and counts
// once. It is a separate method from the command's own count, so the two check each other.
std::size_t scalar_values(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// A missing, null, empty or blank `extra` must all give the same dump, without a crash section;
// the blank row includes a full-width space. A real text adds the section, with the home folder's
// user name masked.
TEST_F(BugReportCommands, ExtraInEachOfItsForms) {
  const std::string none = dump_of(call("get_bug_report"));
  ASSERT_NE(none.find("# 盤翠 バグ報告ダンプ"), std::string::npos);
  EXPECT_EQ(none.find("## クラッシュ情報"), std::string::npos);
  struct Row {
    std::string arguments;
    bool crash_section;
  };
  const std::vector<Row> rows = {
      {R"({"extra":null})", false},
      {R"({"extra":""})", false},
      {R"({"extra":"  　\n"})", false},
      {R"({"extra":"TypeError at /home/someone/app.js"})", true},
  };
  for (const Row& row : rows) {
    const std::string dump = dump_of(call("get_bug_report", row.arguments));
    if (row.crash_section) {
      EXPECT_NE(dump.find("## クラッシュ情報\n\n```text\nTypeError at /home/<user>/app.js\n```\n\n"),
                std::string::npos);
    } else {
      EXPECT_EQ(dump, none) << row.arguments;
    }
  }
  // Started after the calls above, so the capture holds nothing but what the two refused calls
  // might log.
  log::ScopedLogCapture logs;
  for (std::string_view command : {"get_bug_report", "copy_bug_report_to_clipboard"}) {
    EXPECT_EQ(
        call(std::string(command), R"({"extra":5})"),
        Answer::rejected_text(fmt::format("invalid args `extra` for command `{}`: invalid type: integer `5`, "
                                          "expected a string",
                                          command)));
  }
  // Not even the "Command: ..." record appears: the wrong argument type is refused before the
  // command's body runs.
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(BugReportCommands, TheSuccessRecordCountsCharactersNotBytes) {
  log::ScopedLogCapture logs;
  const Answer answer = call("get_bug_report");
  // Decoded directly and not through dump_of, which shortens the time line and would so change the
  // count being checked.
  const std::string dump = *json::deserialize<std::string>(answer.json);
  // Shows that the dump holds multi-byte text; without it a count of bytes would pass the next
  // check too.
  EXPECT_LT(scalar_values(dump), dump.size());
  EXPECT_EQ(command_lines(logs),
            (std::vector<std::string>{
                "Command: get_bug_report",
                fmt::format("Command: get_bug_report - success ({} chars)", scalar_values(dump))}));
}

// Two copies must leave two writes in call order, the first without a crash section and the second
// with its own `extra`. A command without a result answers `null`.
TEST_F(BugReportCommands, CopyPutsTheDumpOnTheClipboardEachTime) {
  log::ScopedLogCapture logs;
  EXPECT_EQ(call("copy_bug_report_to_clipboard"), Answer::resolved("null"));
  EXPECT_EQ(call("copy_bug_report_to_clipboard", R"({"extra":"second"})"), Answer::resolved("null"));
  const std::vector<std::string> written = clipboard_->written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].find("## クラッシュ情報"), std::string::npos);
  EXPECT_NE(written[1].find("## クラッシュ情報\n\n```text\nsecond\n```"), std::string::npos);
  EXPECT_EQ(command_lines(logs),
            (std::vector<std::string>{
                "Command: copy_bug_report_to_clipboard", "Command: copy_bug_report_to_clipboard - success",
                "Command: copy_bug_report_to_clipboard", "Command: copy_bug_report_to_clipboard - success"}));
}

TEST_F(BugReportCommands, ARefusingClipboardFailsWithoutItsReason) {
  clipboard_->refuses("the display went away");
  log::ScopedLogCapture logs;
  EXPECT_EQ(call("copy_bug_report_to_clipboard"),
            Answer::rejected(R"({"Io":"クリップボードへの書き込みに失敗しました"})"));
  // The start record stands alone, because the command returns before it logs success.
  EXPECT_EQ(command_lines(logs), (std::vector<std::string>{"Command: copy_bug_report_to_clipboard"}));
  // Goes through the records of all targets, not just the command's, so the clipboard's reason
  // must not show up anywhere in the captured log.
  for (const log::Record& record : logs.records()) {
    EXPECT_EQ(record.message.find("the display went away"), std::string::npos) << record.message;
  }
}

TEST_F(BugReportCommands, WithoutAnEnvironmentTheDumpIsStillWhole) {
  // With no environment in the context, dump_for passes a default one, and the log section then
  // says that no log file was found instead of failing the command.
  context_.dump_environment.reset();
  const std::string dump = dump_of(call("get_bug_report"));
  EXPECT_NE(dump.find("## ログ（末尾2000行）\n\nログファイルが見つかりませんでした\n\n"), std::string::npos);
}

}  // namespace bug_report_commands_test
}  // namespace
}  // namespace tavum::app::commands
