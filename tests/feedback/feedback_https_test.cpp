// `submit_feedback` over real HTTPS against a loopback server with a certificate authority made in
// the test: each answer the server can give, what it received (and whether its signature holds),
// redirects not followed, time-outs, refused connections, refused certificates and endpoints that
// are not https; after every case the log holds no key, signature, field text or contact.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "src/app/bug_report/environment.hpp"
#include "src/app/commands/feedback/config.hpp"
#include "src/app/commands/feedback/curl_transport.hpp"
#include "src/app/commands/feedback/signature.hpp"
#include "src/app/commands/feedback/submit.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tests/support/loopback_https_server.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::commands::feedback {
namespace {
namespace feedback_https_test {

namespace fs = std::filesystem;
using tavum::testing::LoopbackHttpsServer;
using tavum::testing::ScriptedReply;
using tavum::testing::TestAuthority;

// 16 digits four times over: 64 lower-case hexadecimal digits. The same key signs in send() and
// checks the signature the server received.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// This text and the three below are looked for in each captured log line, so they must be words
// that no ordinary log message contains.
constexpr std::string_view kSummary = "盤面が消える";
constexpr std::string_view kDetail = "秘密の本文です";
constexpr std::string_view kContact = "someone@example.com";
constexpr std::string_view kName = "山田";

using Outcome = std::expected<void, AppError>;

// Each test starts its own server with a certificate from `authority_`, calls send() with that
// server's address, then checks the outcome, the log lines kept in `lines_` and what the server
// saw. The client is given the authority's certificate through ca.pem, which SetUp writes before
// any send() names it.
class FeedbackOverHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    authority_.write_pem(folder_ / "ca.pem");
  }

  // One opinion sent to `endpoint`, with the log of the call.
  Outcome send(const std::string& endpoint, std::chrono::milliseconds total = std::chrono::seconds(60)) {
    FeedbackConfig config;
    config.signing_key = std::string(kKey);
    config.endpoint = endpoint;
    config.total_timeout = total;
    // Made anew for each call, so no transport is carried from one case to the next.
    config.transport = std::make_shared<CurlTransport>(runtime_, CurlOptions{(folder_ / "ca.pem").string()});
    internal::CallContext call{&runtime_,
                               nullptr,
                               "submit_feedback",
                               nullptr,
                               std::make_shared<const app::bug_report::DumpEnvironment>(
                                   app::bug_report::DumpEnvironment{.app_version = "1.0.0"}),
                               std::make_shared<const FeedbackConfig>(std::move(config))};
    FeedbackInput input{.kind = FeedbackKind::Opinion,
                        .summary = std::string(kSummary),
                        .detail = std::string(kDetail),
                        .contact = std::string(kContact),
                        .name = std::string(kName)};
    // Has to exist before the call runs, and ends with this function; that is why the messages are
    // copied to `lines_` for logged() to search afterwards.
    log::ScopedLogCapture logs;
    auto outcome = runtime_.block_on(submit_feedback(std::move(call), std::move(input)));
    // Two layers: the outer one tells whether the call ran to an answer, the inner one is the
    // command's own outcome. A failure of the outer layer fails the test here, so the Outcome{}
    // returned below for it cannot hide it.
    EXPECT_TRUE(outcome.has_value());
    // Only the latest call's lines are kept; otherwise logged() could find a line left by an
    // earlier row or case.
    lines_.clear();
    for (const log::Record& record : logs.records()) {
      for (std::string_view secret : {kKey, kSummary, kDetail, kContact, kName}) {
        EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
      }
      // The header's name is barred as well as the values: finding it would mean that request
      // headers had reached the log.
      EXPECT_EQ(record.message.find("X-Tavum-Sign"), std::string::npos) << record.message;
      lines_.push_back(record.message);
    }
    return outcome ? *outcome : Outcome{};
  }
  static AppError network(std::string text) { return AppError(AppError::Network{std::move(text)}); }
  // Looks for a part of a line, so a test can leave out what varies, such as the reason that
  // follows "network error: ".
  bool logged(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  }

  async::Runtime runtime_;
  TestAuthority authority_{"Tavum Test CA"};
  const tavum::testing::TempFolder scratch_;
  // Initialised from `scratch_`, so it must stay declared after it.
  const fs::path folder_ = scratch_.path();
  std::vector<std::string> lines_;
};

TEST_F(FeedbackOverHttps, EachAnswerOfTheServer) {
  struct Row {
    std::string name;
    ScriptedReply reply;
    Outcome outcome;
    std::string line;
  };
  const auto rejected = std::unexpected(network("サーバーが送信を受け付けませんでした"));
  // Only a 2xx status with a JSON object whose "ok" is the boolean true counts as success. The
  // byte counts are the body's length: {"ok":false} is 12, and {"ok":"true"} is 13 with its
  // quotes. The 500 row carries a good body to show that the status is judged first.
  const std::vector<Row> rows = {
      {"200 ok", {.status = 200, .body = R"({"ok":true})"}, Outcome{}, "success (HTTP 200)"},
      {"202 ok", {.status = 202, .body = R"({"ok":true})"}, Outcome{}, "success (HTTP 202)"},
      {"ok false",
       {.status = 200, .body = R"({"ok":false})"},
       rejected,
       "server rejected: HTTP 200 (12 bytes)"},
      {"the text true",
       {.status = 200, .body = R"({"ok":"true"})"},
       rejected,
       "server rejected: HTTP 200 (13 bytes)"},
      {"true alone", {.status = 200, .body = "true"}, rejected, "server rejected: HTTP 200 (4 bytes)"},
      {"empty", {.status = 200, .body = ""}, rejected, "server rejected: HTTP 200 (0 bytes)"},
      {"an array", {.status = 200, .body = "[]"}, rejected, "server rejected: HTTP 200 (2 bytes)"},
      {"not JSON",
       {.status = 200, .body = "<html></html>"},
       rejected,
       "server rejected: HTTP 200 (13 bytes)"},
      {"500",
       {.status = 500, .body = R"({"ok":true})"},
       std::unexpected(network("送信に失敗しました (HTTP 500)")),
       "server error: HTTP 500 (11 bytes)"},
  };
  for (const Row& row : rows) {
    // A server has one scripted reply for its whole life, so each row needs its own.
    LoopbackHttpsServer server(authority_.issue_for_loopback(), row.reply);
    EXPECT_EQ(send(server.url("/api/feedback")), row.outcome) << row.name;
    EXPECT_TRUE(logged(row.line)) << row.name;
    // Exactly one request, also after a rejection or a 500: the command does not retry by itself.
    EXPECT_EQ(server.received().size(), 1u) << row.name;
  }
}

TEST_F(FeedbackOverHttps, TheServerCanCheckWhatItReceived) {
  LoopbackHttpsServer server(authority_.issue_for_loopback(), {.status = 200, .body = R"({"ok":true})"});
  // Whole seconds, taken before sending, so a request stamped within the same second still passes
  // the "not earlier" check below.
  const auto before =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  ASSERT_EQ(send(server.url("/api/feedback")), Outcome{});
  const std::vector<tavum::testing::ReceivedRequest> received = server.received();
  ASSERT_EQ(received.size(), 1u);
  const auto& request = received.front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/feedback");
  EXPECT_EQ(request.headers.at("content-type"), "application/json");
  // The version is the app_version that send() puts in the DumpEnvironment.
  EXPECT_EQ(request.headers.at("user-agent"), "tavum/1.0.0");
  const std::string& ts = request.headers.at("x-tavum-ts");
  EXPECT_GE(std::stoll(ts), before);
  // Signed again from the timestamp text and body bytes exactly as they arrived. Parsing the body
  // and writing it out again could change the bytes, and with them the signature.
  EXPECT_EQ(request.headers.at("x-tavum-sign"), sign_payload(kKey, ts, request.body));
  auto body = json::parse(request.body);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->find("fields")->find("summary")->as_string(), kSummary);
  EXPECT_EQ(body->find("dump"), nullptr);
}

TEST_F(FeedbackOverHttps, ARedirectIsNotFollowed) {
  // A working server with a trusted certificate and a good reply: were the redirect followed, the
  // call would succeed and the connection would be counted.
  LoopbackHttpsServer elsewhere(authority_.issue_for_loopback(), {.status = 200, .body = R"({"ok":true})"});
  LoopbackHttpsServer server(authority_.issue_for_loopback(),
                             {.status = 302, .headers = {"Location: " + elsewhere.url("/api/feedback")}});
  EXPECT_EQ(send(server.url("/api/feedback")), std::unexpected(network("送信に失敗しました (HTTP 302)")));
  EXPECT_TRUE(logged("server error: HTTP 302 (0 bytes)"));
  EXPECT_EQ(elsewhere.connections(), 0);
}

TEST_F(FeedbackOverHttps, NoAnswerNoConnectionOrNoTrustedServerIsOffline) {
  const auto offline =
      std::unexpected(network("ネットワークに接続できません。接続を確認して再試行してください"));
  {
    LoopbackHttpsServer silent(authority_.issue_for_loopback(), {.never_answer = true});
    // The short total time ends the wait after 300 ms; with the default of send() this case would
    // take a minute.
    EXPECT_EQ(send(silent.url("/api/feedback"), std::chrono::milliseconds(300)), offline);
    EXPECT_TRUE(logged("Command: submit_feedback - network error: "));
  }
  {
    // A port nobody listens on: bound, then closed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // sin_port is still zero here, so the kernel picks a free port, and getsockname then writes
    // the chosen one into `address`.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ::close(fd);
    EXPECT_EQ(send("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/feedback"),
              offline);
  }
  {
    // A certificate from an authority the client does not trust: the handshake fails.
    TestAuthority stranger("Someone Else");
    // Issued for loopback like the others, so the authority that signed it is the only difference.
    LoopbackHttpsServer server(stranger.issue_for_loopback(), {.status = 200, .body = R"({"ok":true})"});
    EXPECT_EQ(send(server.url("/api/feedback")), offline);
    // Checks requests, not connections: the TCP connection is accepted and counted before the
    // handshake fails, but no feedback may have been sent over it.
    EXPECT_TRUE(server.received().empty());
  }
}

TEST_F(FeedbackOverHttps, OnlyHttpsUrlsAreTried) {
  const auto later = std::unexpected(network("送信に失敗しました。時間をおいて再試行してください"));
  LoopbackHttpsServer server(authority_.issue_for_loopback(), {.status = 200, .body = R"({"ok":true})"});
  // The port is a live one, so the zero connections below show that the URL was turned down before
  // connecting, not that nobody was listening.
  EXPECT_EQ(send("http://127.0.0.1:" + std::to_string(server.port()) + "/api/feedback"), later);
  EXPECT_TRUE(logged("Command: submit_feedback - network error: "));
  EXPECT_EQ(server.connections(), 0);
  // Text that is no URL at all gives the same message as a wrong scheme, not the offline one.
  EXPECT_EQ(send("not a url"), later);
}

}  // namespace feedback_https_test
}  // namespace
}  // namespace tavum::app::commands::feedback
