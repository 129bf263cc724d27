/*
 * Checks answer_browser_call by name and arguments alone, with hooks that count instead of closing
 * or quitting anything. Each test looks at the answer, at the counters, or at the empty result
 * that leaves a name to other handlers.
 */
#include "tavum_shell/browser_calls.hpp"

#include <gtest/gtest.h>

namespace tavum::shell {
namespace {
namespace browser_calls_test {

// The hooks point back to this object, so it must outlive every copy of them.
struct Calls {
  int closes = 0;
  int quits = 0;
  BrowserCallHooks hooks() {
    return {.version = "1.2.3", .request_close = [this] { ++closes; }, .quit = [this] { ++quits; }};
  }
};

TEST(BrowserCalls, TheOpenerKeepsItsScopeAndLeavesTheOpeningToThePage) {
  Calls calls;
  struct Case {
    std::string_view args;
    bool resolved;
  };
  // The last two rows fail on the argument itself, a number and a missing url, before any scheme
  // is looked at.
  for (const Case& c : {Case{R"({"url":"https://example.org/help"})", true}, Case{R"({"url":"mailto:a@b.c"})", true},
                        Case{R"({"url":"file:///etc/passwd"})", false}, Case{R"j({"url":"javascript:alert(1)"})j", false},
                        Case{R"({"url":7})", false}, Case{"{}", false}}) {
    auto answer = answer_browser_call("plugin:opener|open_url", c.args, calls.hooks());
    ASSERT_TRUE(answer.has_value()) << c.args;
    EXPECT_EQ(answer->resolved, c.resolved) << c.args << " " << answer->json;
  }
}

TEST(BrowserCalls, TheVersionShowsAndTheUpdaterSaysItIsNotHere) {
  Calls calls;
  auto version = answer_browser_call("plugin:app|version", "{}", calls.hooks());
  ASSERT_TRUE(version.has_value());
  // The answer is JSON, so the quotes belong to the expected text.
  EXPECT_EQ(version->json, "\"1.2.3\"");
  for (std::string_view name : {"plugin:updater|check", "plugin:updater|download_and_install", "plugin:process|restart"}) {
    auto answer = answer_browser_call(name, "{}", calls.hooks());
    ASSERT_TRUE(answer.has_value()) << name;
    EXPECT_FALSE(answer->resolved) << name;
    EXPECT_EQ(answer->json, json_string(kUnavailableInBrowser)) << name;
  }
}

TEST(BrowserCalls, CloseAsksThePageAndDestroyStopsTheProgram) {
  Calls calls;
  EXPECT_TRUE(answer_browser_call("plugin:window|close", "{}", calls.hooks())->resolved);
  EXPECT_EQ(calls.closes, 1);
  // Closing only asks and must not stop the program; the quit counter moves only with destroy.
  EXPECT_EQ(calls.quits, 0);
  EXPECT_TRUE(answer_browser_call("plugin:window|destroy", "{}", calls.hooks())->resolved);
  EXPECT_EQ(calls.quits, 1);
  EXPECT_FALSE(answer_browser_call("plugin:window|set_title", "{}", calls.hooks()).has_value());
  EXPECT_FALSE(answer_browser_call("get_snapshot", "{}", calls.hooks()).has_value());
}

}  // namespace browser_calls_test
}  // namespace
}  // namespace tavum::shell
