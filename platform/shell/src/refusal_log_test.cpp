#include "refusal_log.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavum::shell {
namespace {
namespace refusal_log_test {

using namespace std::chrono_literals;
using Clock = RefusalLog::Clock;

// A flood of refusals gives one line a second: the first at once, the rest counted into the summary
// at the end of its second, which names the latest.
TEST(RefusalLog, AFloodIsSummedUpOnceASecond) {
  RefusalLog log;
  const Clock::time_point start{};
  std::vector<std::string> lines;
  for (int i = 0; i < 10'000; ++i) {
    const auto now = start + i * 200us;  // 10,000 in two seconds
    // The shell's timer fires at the due time, before a refusal of that same instant.
    if (auto due = log.summary_due(); due && *due <= now) {
      if (auto line = log.summary(now)) lines.push_back(*line);
    }
    if (auto line = log.refused(now, "unknown host: GET / (Host h" + std::to_string(i) + ")")) lines.push_back(*line);
  }
  ASSERT_TRUE(log.summary_due().has_value());
  EXPECT_FALSE(log.summary(*log.summary_due() - 1ns).has_value()) << "not before its second is over";
  if (auto line = log.summary(*log.summary_due())) lines.push_back(*line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "request refused: unknown host: GET / (Host h0)");
  EXPECT_EQ(lines[1], "4999 more requests were refused in the last second, the latest: unknown host: GET / (Host h4999)");
  EXPECT_EQ(lines[2], "5000 more requests were refused in the last second, the latest: unknown host: GET / (Host h9999)");
  EXPECT_FALSE(log.summary_due().has_value());
}

TEST(RefusalLog, RareRefusalsAreEachWrittenAtOnce) {
  RefusalLog log;
  const Clock::time_point start{};
  EXPECT_EQ(log.refused(start, "a"), "request refused: a");
  EXPECT_EQ(log.refused(start + 1s, "b"), "request refused: b");
  EXPECT_EQ(log.refused(start + 1500ms, "c"), std::nullopt);
  // The next refusal after the quiet second carries the count of the one it held back.
  EXPECT_EQ(log.refused(start + 2s, "d"), "2 requests refused in the last second, the latest: d");
  EXPECT_EQ(log.summary(start + 10s), std::nullopt);
}

TEST(RefusalLog, WithoutAQuietTimeEveryRefusalIsWritten) {
  RefusalLog log(Clock::duration::zero());
  const Clock::time_point start{};
  for (const char* what : {"a", "b", "c"}) EXPECT_EQ(log.refused(start, what), std::string("request refused: ") + what);
  EXPECT_FALSE(log.summary_due().has_value());
}

// Whatever the request carries, the log sees neither the token nor more than a short, one-line
// prefix of what it sent.
TEST(RefusalLog, ADescribedRequestNeverHoldsTheToken) {
  const std::string token(64, 'a');
  const std::string long_path = "/" + std::string(8000, 'x');
  struct Row {
    RequestFacts request;
    std::string_view described;
  };
  const std::string query = "/?token=" + token;
  const std::string absolute = "http://127.0.0.1:41234/?token=" + token;
  const std::string in_path = "/" + token + "/page";
  const std::string token_origin = "http://" + token;
  const std::string forged = "/a\r\n[2026-12-01][09:05:07][tavum_lib][ERROR] forged";
  const Row rows[] = {
      {{.host = "localhost.:41234", .target = query}, "GET /?… (Host localhost.:41234)"},
      {{.host = "[::ffff:127.0.0.1]:41234", .origin = "http://evil.example", .target = query},
       "GET /?… (Host [::ffff:127.0.0.1]:41234, Origin http://evil.example)"},
      {{.host = "127.0.0.1:41234", .target = absolute}, "GET http://127.0.0.1:41234/?… (Host 127.0.0.1:41234)"},
      {{.host = "127.0.0.1:41234", .target = in_path}, "GET /…/page (Host 127.0.0.1:41234)"},
      {{.host = token, .origin = token_origin, .target = "/"}, "GET / (Host …, Origin http://…)"},
      {{.host = "", .target = forged}, "GET /a\\r\\n[2026-12-01][09:05:07][tavum_lib][ERROR] forged (Host none)"},
      {{.host = "h", .target = long_path}, ""},
  };
  for (const Row& row : rows) {
    const std::string text = describe_request("GET", row.request, token);
    EXPECT_EQ(text.find(token), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    if (!row.described.empty()) {
      EXPECT_EQ(text, row.described);
    }
    EXPECT_LT(text.size(), 200u) << text.substr(0, 100);
  }
}

}  // namespace refusal_log_test
}  // namespace
}  // namespace tavum::shell
