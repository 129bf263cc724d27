// `submit_feedback` through the dispatcher over a scripted transport: a build without a key, the
// request as sent (headers, signature, body), every kind of answer and failure, and the log, which
// never holds the key, the signature or what the user wrote.
#include "src/app/commands/feedback/submit.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "src/app/bug_report/environment.hpp"
#include "src/app/commands/feedback/build_key.hpp"
#include "src/app/commands/feedback/config.hpp"
#include "src/app/commands/feedback/signature.hpp"
#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace submit_test {

using feedback::HttpFailure;
using feedback::HttpRequest;
using feedback::HttpResponse;
using Outcome = std::expected<HttpResponse, HttpFailure>;

// Sixty-four lower-case hex digits, the form checked_signing_key lets through, so it serves as the
// good key in that test as well.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Stands in for the network: it keeps each request for the test to inspect and answers with the
// one outcome it was built with.
class ScriptedTransport final : public feedback::FeedbackTransport {
 public:
  explicit ScriptedTransport(Outcome outcome) : outcome_(std::move(outcome)) {}
  async::Task<Outcome> post(HttpRequest request) override {
    // No co_await happens while the lock is held, so the mutex is locked and released on the same
    // thread.
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    // Returns a copy, so a second post would get the same answer.
    co_return outcome_;
  }
  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  Outcome outcome_;
  std::vector<HttpRequest> requests_;
};

// Runs the command through call() with a fixed version, home folder, key and clock, which makes
// the request and its signature repeatable. Tests change the outcome or the configuration through
// answer_with before they call.
class SubmitFeedback : public testing::SettingsCommandsFixture {
 protected:
  void SetUp() override {
    SettingsCommandsFixture::SetUp();
    // The version reappears in the user agent and in the body's meta; the home folder is what must
    // be masked in the dump.
    context_.dump_environment =
        std::make_shared<const app::bug_report::DumpEnvironment>(app::bug_report::DumpEnvironment{
            .app_version = "1.0.0", .home_folder = std::filesystem::path("/home/someone")});
    answer_with(HttpResponse{200, R"({"ok":true})"});
  }
  // Replaces both transport and configuration, so the recorded requests start empty again. Leaving
  // out key gives a keyed build, std::nullopt one without a key. The timeouts are left alone, so
  // the tests see FeedbackConfig's defaults.
  void answer_with(Outcome outcome, std::optional<std::string> key = std::string(kKey)) {
    transport_ = std::make_shared<ScriptedTransport>(std::move(outcome));
    feedback::FeedbackConfig config;
    config.signing_key = std::move(key);
    config.endpoint = "https://127.0.0.1:9/api/feedback";
    config.transport = transport_;
    // Frozen so that the time stamp header is exactly "1700000000".
    config.clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)); };
    context_.feedback = std::make_shared<const feedback::FeedbackConfig>(std::move(config));
  }
  // Yields the first header of that name, compared with case, or "(none)", so a missing header
  // shows up as a failed comparison instead of an error.
  static std::string header(const HttpRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
      if (key == name) return value;
    }
    return "(none)";
  }
  // Every record of the call, none of which may carry what must stay out of the log.
  std::vector<std::string> feedback_lines(const log::ScopedLogCapture& logs,
                                          const std::vector<HttpRequest>& sent) {
    std::vector<std::string> lines;
    for (const log::Record& record : logs.records()) {
      // The four texts are the key and the form's detail, contact and name, as given in kOpinion.
      for (std::string_view secret : {std::string_view(kKey), std::string_view("秘密の本文"),
                                      std::string_view("someone@example.com"), std::string_view("山田")}) {
        EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
      }
      for (const HttpRequest& request : sent) {
        EXPECT_EQ(record.message.find(header(request, "X-Tavum-Sign")), std::string::npos) << record.message;
      }
      // Only the command's own lines are returned for exact comparison; the searches above cover
      // records of every target.
      if (record.target == feedback::kFeedbackModule) lines.push_back(record.message);
    }
    return lines;
  }

  static constexpr std::string_view kOpinion =
      R"({"input":{"kind":"Opinion","summary":"件名","detail":"秘密の本文","contact":"someone@example.com","name":"山田"}})";
  // Shared with the configuration so that the test can still read the requests after the call.
  std::shared_ptr<ScriptedTransport> transport_;
};

// Both kinds are tried because a bug would otherwise build a dump first; the absence of records
// from the bug_report target shows that none was started.
TEST_F(SubmitFeedback, WithoutAKeyNothingIsBuiltOrSent) {
  for (std::string_view input :
       {kOpinion, std::string_view(R"({"input":{"kind":"Bug","steps":"秘密の本文"}})")}) {
    // The transport would answer with success, so the rejection can only come from the missing
    // key.
    answer_with(HttpResponse{200, R"({"ok":true})"}, std::nullopt);
    log::ScopedLogCapture logs;
    EXPECT_EQ(call("submit_feedback", input),
              Answer::rejected(R"({"FeedbackDisabled":"このビルドではフィードバックを送信できません"})"));
    EXPECT_TRUE(transport_->requests().empty());
    for (const log::Record& record : logs.records())
      EXPECT_NE(record.target, "tavum_lib::app::bug_report");
  }
  // No configuration at all takes the same way out as a configuration without a key.
  context_.feedback.reset();
  EXPECT_EQ(call("submit_feedback", kOpinion),
            Answer::rejected(R"({"FeedbackDisabled":"このビルドではフィードバックを送信できません"})"));
}

TEST_F(SubmitFeedback, AnOpinionIsOneSignedPostWithoutADump) {
  log::ScopedLogCapture logs;
  EXPECT_EQ(call("submit_feedback", kOpinion), Answer::resolved("null"));
  const std::vector<HttpRequest> sent = transport_->requests();
  ASSERT_EQ(sent.size(), 1u);
  const HttpRequest& request = sent.front();
  EXPECT_EQ(request.url, "https://127.0.0.1:9/api/feedback");
  EXPECT_EQ(request.user_agent, "tavum/1.0.0");
  EXPECT_EQ(header(request, "Content-Type"), "application/json");
  EXPECT_EQ(header(request, "X-Tavum-Ts"), "1700000000");
  // Signs the body as the transport received it, so a change made between signing and sending
  // would fail here.
  EXPECT_EQ(header(request, "X-Tavum-Sign"), feedback::sign_payload(kKey, "1700000000", request.body));
  EXPECT_EQ(request.connect_timeout, std::chrono::seconds(10));
  EXPECT_EQ(request.total_timeout, std::chrono::seconds(60));
  // Compared as text, so the order of the members counts too. The kind arrives as Opinion and
  // leaves as opinion, and there is no dump member.
  EXPECT_EQ(request.body,
            R"({"kind":"opinion","source":"app","fields":{"summary":"件名","detail":"秘密の本文",)"
            R"("contact":"someone@example.com","name":"山田"},"meta":{"appVersion":"1.0.0","os":")" +
                std::string(app::bug_report::os_text()) + R"("}})");
  EXPECT_EQ(feedback_lines(logs, sent),
            (std::vector<std::string>{
                "Command: submit_feedback - kind: Opinion",
                fmt::format("Command: submit_feedback - sending ({} bytes)", request.body.size()),
                "Command: submit_feedback - success (HTTP 200)"}));
  for (const log::Record& record : logs.records())
    EXPECT_NE(record.target, "tavum_lib::app::bug_report");
}

TEST_F(SubmitFeedback, ABugReportCarriesTheMaskedDump) {
  // Puts a path under the home folder into the state, which gives the dump something to mask.
  ASSERT_EQ(call("set_current_file", R"({"path":"/home/someone/a.kif"})"), Answer::resolved("null"));
  EXPECT_EQ(call("submit_feedback", R"({"input":{"kind":"Bug","steps":"1","frequency":"Once"}})"),
            Answer::resolved("null"));
  const std::vector<HttpRequest> sent = transport_->requests();
  ASSERT_EQ(sent.size(), 1u);
  const json::JsonValue body = store::testing::json_of(sent.front().body);
  // Once is sent as once, and the fields the form left out do not appear.
  EXPECT_EQ(json::write(*body.find("fields")), R"({"frequency":"once","steps":"1"})");
  const std::string& dump = body.find("dump")->as_string();
  // rfind with position 0 tests for a prefix: it returns 0 only when the dump starts with this
  // heading.
  EXPECT_EQ(dump.rfind("# 盤翠 バグ報告ダンプ\n\n", 0), 0u);
  EXPECT_NE(dump.find("/home/<user>/a.kif"), std::string::npos);
  EXPECT_EQ(dump.find("## クラッシュ情報"), std::string::npos);
  // Searches the whole body, not just the dump, for the unmasked folder.
  EXPECT_EQ(sent.front().body.find("/home/someone"), std::string::npos);
}

TEST_F(SubmitFeedback, EveryAnswerAndFailure) {
  struct Row {
    std::string name;
    Outcome outcome;
    Answer answer;
    // Lines after the two that each row logs; empty for ClientSetup, which returns before the
    // error log.
    std::vector<std::string> after_sending;
  };
  const Answer accepted = Answer::resolved("null");
  const Answer rejected = Answer::rejected(R"({"Network":"サーバーが送信を受け付けませんでした"})");
  const Answer offline =
      Answer::rejected(R"({"Network":"ネットワークに接続できません。接続を確認して再試行してください"})");
  const Answer later =
      Answer::rejected(R"({"Network":"送信に失敗しました。時間をおいて再試行してください"})");
  auto rejected_line = [](long status, std::size_t size) {
    return fmt::format("Command: submit_feedback - server rejected: HTTP {} ({} bytes)", status, size);
  };
  // The byte counts are those of the answer's body: {"ok":false} is 12 and {"ok":"true"} is 13.
  // The 204 is accepted only because its body says ok, and the 500 is refused although its body
  // says so too.
  const std::vector<Row> rows = {
      {"200 ok",
       HttpResponse{200, R"({"ok":true})"},
       accepted,
       {"Command: submit_feedback - success (HTTP 200)"}},
      {"204 ok",
       HttpResponse{204, R"({"ok":true,"id":5})"},
       accepted,
       {"Command: submit_feedback - success (HTTP 204)"}},
      {"ok false", HttpResponse{200, R"({"ok":false})"}, rejected, {rejected_line(200, 12)}},
      {"ok the text true", HttpResponse{200, R"({"ok":"true"})"}, rejected, {rejected_line(200, 13)}},
      {"ok 1", HttpResponse{200, R"({"ok":1})"}, rejected, {rejected_line(200, 8)}},
      {"the bare word true", HttpResponse{200, "true"}, rejected, {rejected_line(200, 4)}},
      {"empty", HttpResponse{200, ""}, rejected, {rejected_line(200, 0)}},
      {"an array", HttpResponse{200, "[]"}, rejected, {rejected_line(200, 2)}},
      {"not JSON", HttpResponse{200, "<html>"}, rejected, {rejected_line(200, 6)}},
      {"500 whatever it says",
       HttpResponse{500, R"({"ok":true})"},
       Answer::rejected(R"json({"Network":"送信に失敗しました (HTTP 500)"})json"),
       {"Command: submit_feedback - server error: HTTP 500 (11 bytes)"}},
      {"302 not followed",
       HttpResponse{302, ""},
       Answer::rejected(R"json({"Network":"送信に失敗しました (HTTP 302)"})json"),
       {"Command: submit_feedback - server error: HTTP 302 (0 bytes)"}},
      {"refused",
       std::unexpected(HttpFailure{HttpFailure::Kind::CannotConnect, "Couldn't connect to server"}),
       offline,
       {"Command: submit_feedback - network error: Couldn't connect to server"}},
      {"timed out",
       std::unexpected(HttpFailure{HttpFailure::Kind::TimedOut, "Operation timed out"}),
       offline,
       {"Command: submit_feedback - network error: Operation timed out"}},
      {"not a url",
       std::unexpected(HttpFailure{HttpFailure::Kind::Other, "URL using bad/illegal format"}),
       later,
       {"Command: submit_feedback - network error: URL using bad/illegal format"}},
      {"no client",
       std::unexpected(HttpFailure{HttpFailure::Kind::ClientSetup, "out of memory"}),
       Answer::rejected(R"({"Network":"HTTPクライアントの初期化に失敗しました: out of memory"})"),
       {}},
  };
  for (const Row& row : rows) {
    // A new transport for each row makes the count below that row's own: one request, even after a
    // timeout or a refused connection, since nothing is retried.
    answer_with(row.outcome);
    log::ScopedLogCapture logs;
    EXPECT_EQ(call("submit_feedback", kOpinion), row.answer) << row.name;
    const std::vector<HttpRequest> sent = transport_->requests();
    ASSERT_EQ(sent.size(), 1u) << row.name;
    std::vector<std::string> expected = {
        "Command: submit_feedback - kind: Opinion",
        fmt::format("Command: submit_feedback - sending ({} bytes)", sent.front().body.size())};
    expected.insert(expected.end(), row.after_sending.begin(), row.after_sending.end());
    EXPECT_EQ(feedback_lines(logs, sent), expected) << row.name;
  }
}

TEST_F(SubmitFeedback, AKeyedBuildWithoutAClientSaysSo) {
  answer_with(HttpResponse{200, R"({"ok":true})"});
  // context_ holds the configuration as const, so a copy is altered and put in its place; the key
  // stays, only the transport goes.
  auto config = std::make_shared<feedback::FeedbackConfig>(*context_.feedback);
  config->transport.reset();
  context_.feedback = config;
  EXPECT_EQ(
      call("submit_feedback", kOpinion),
      Answer::rejected(
          R"({"Network":"HTTPクライアントの初期化に失敗しました: このビルドにはHTTPクライアントがありません"})"));
}

TEST_F(SubmitFeedback, AnInputThatCannotBeReadEndsTheCallBeforeTheBody) {
  log::ScopedLogCapture logs;
  EXPECT_EQ(call("submit_feedback", "{}"),
            Answer::rejected_text(
                "invalid args `input` for command `submit_feedback`: command submit_feedback missing "
                "required key input"));
  // Variants are matched with case: Bug is known, bug is not.
  EXPECT_EQ(call("submit_feedback", R"({"input":{"kind":"bug"}})"),
            Answer::rejected_text(
                "invalid args `input` for command `submit_feedback`: unknown variant `bug`, expected "
                "`Opinion` or `Bug`"));
  // submit_feedback logs the kind as its first act, so an empty log shows that its body never ran.
  EXPECT_TRUE(logs.records().empty());
  EXPECT_TRUE(transport_->requests().empty());
}

// Reads the argument on its own, without the dispatcher. The struct may come as an array of
// exactly nine elements or as an object, and the kind as a string or as a map with one key.
TEST(FeedbackInputReader, TheFormsTheArgumentMayTake) {
  using feedback::FeedbackFrequency;
  using feedback::FeedbackInput;
  using feedback::FeedbackKind;
  auto read = [](std::string_view text) -> std::expected<FeedbackInput, std::string> {
    auto value = json::from_value<FeedbackInput>(store::testing::json_of(text));
    if (!value) return std::unexpected(value.error().message);
    return *value;
  };
  FeedbackInput by_position;
  by_position.kind = FeedbackKind::Bug;
  by_position.summary = "症状";
  by_position.steps = "手順";
  by_position.frequency = FeedbackFrequency::Once;
  // An empty string is kept apart from an absent summary; the kind stays at its default, Opinion.
  FeedbackInput empty_summary;
  empty_summary.summary = "";
  FeedbackInput bug;
  bug.kind = FeedbackKind::Bug;
  using Read = std::expected<FeedbackInput, std::string>;
  // In an object null counts as absent, unknown keys are ignored and names are matched with case,
  // so "Summary":5 does no harm beside a proper "summary".
  const std::vector<std::pair<std::string, Read>> rows = {
      {R"(["Bug","症状",null,"手順",null,"Once",null,null,null])", by_position},
      {R"(["Bug"])", std::unexpected("invalid length 1, expected struct FeedbackInput with 9 elements")},
      {R"(["Bug",null,null,null,null,null,null,null,null,null])",
       std::unexpected("invalid length 10, expected fewer elements in array")},
      {R"({"kind":{"Bug":null}})", bug},
      {R"({"kind":{}})", std::unexpected("invalid value: map, expected map with a single key")},
      // Keys are read in byte order: the summary fails before the missing kind is noticed.
      {R"({"summary":5})", std::unexpected("invalid type: integer `5`, expected a string")},
      {R"({"kind":"Opinion","summary":"","detail":null,"Summary":5,"other":[1]})", empty_summary},
      {R"({"kind":"Opinion","frequency":null})", FeedbackInput{}},
      {"null", std::unexpected("invalid type: null, expected struct FeedbackInput")},
      {"7", std::unexpected("invalid type: integer `7`, expected struct FeedbackInput")},
      {"true", std::unexpected("invalid type: boolean `true`, expected struct FeedbackInput")},
  };
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(read(text), expected) << text;
}

// An empty text means no key and no warning; a wrong length, case or character gives no key and a
// warning.
TEST(CheckedSigningKey, OnlySixtyFourLowerCaseHexDigits) {
  struct Row {
    std::string text;
    bool key;
    bool warned;
  };
  const std::string good(kKey);
  std::string upper = good;
  // Index 10 holds 'a', so this is the same value with one digit in upper case.
  upper[10] = 'A';
  std::string letter = good;
  letter[0] = 'g';
  // Lengths 63 and 65 sit on either side of 64. The row with a leading space has 64 characters, so
  // it fails on the space and not on its length.
  const std::vector<Row> rows = {
      {good, true, false},
      {"", false, false},
      {good.substr(1), false, true},
      {good + "0", false, true},
      {upper, false, true},
      {letter, false, true},
      {" " + good.substr(1), false, true},
  };
  for (const Row& row : rows) {
    log::ScopedLogCapture logs;
    const std::optional<std::string> key = feedback::checked_signing_key(row.text);
    EXPECT_EQ(key.has_value(), row.key) << row.text;
    if (key) {
      EXPECT_EQ(*key, row.text);
    }
    const std::vector<log::Record> records = logs.records();
    EXPECT_EQ(!records.empty(), row.warned) << row.text;
    for (const log::Record& record : records) {
      EXPECT_EQ(record.level, log::Level::Warn);
      // substr(2, 20) on an empty text would throw std::out_of_range. Searching for a slice
      // instead of the whole text also catches a message that quotes only part of the key.
      if (!row.text.empty()) {
        EXPECT_EQ(record.message.find(row.text.substr(2, 20)), std::string::npos);
      }
    }
  }
}

TEST(ProgramFeedbackConfig, TheBuildsKeyAndTheCompiledInEndpoint) {
  // The expected presence of a key follows the build, so the test holds with or without one; a
  // build key that is set but rejected makes it fail.
  const feedback::FeedbackConfig config = feedback::program_feedback_config(nullptr);
  // CI and the default build have no key.
  EXPECT_EQ(config.signing_key.has_value(), !feedback::build_signing_key().empty());
  EXPECT_EQ(config.endpoint, "https://tavum.app/api/feedback");
  EXPECT_EQ(config.connect_timeout, std::chrono::seconds(10));
  EXPECT_EQ(config.total_timeout, std::chrono::seconds(60));
}

}  // namespace submit_test
}  // namespace
}  // namespace tavum::app::commands
