/*
 * Checks both outcomes of the lookup: names under the window prefix resolve with a JSON text, the
 * others give no answer.
 */
#include "tavum_shell/windowless_calls.hpp"

#include <gtest/gtest.h>

namespace tavum::shell {
namespace {
namespace windowless_calls_test {

TEST(WindowlessCalls, WindowCallsAreAnsweredAsNoOps) {
  struct Case {
    std::string_view name;
    std::string_view json;
  };
  // The first four are absent from the table and fall through to null; the last two have entries.
  for (const Case& c : {Case{"plugin:window|set_title", "null"}, Case{"plugin:window|start_dragging", "null"},
                        Case{"plugin:window|close", "null"}, Case{"plugin:window|destroy", "null"},
                        Case{"plugin:window|is_maximized", "false"}, Case{"plugin:window|title", "\"盤翠\""}}) {
    auto answer = answer_windowless_call(c.name);
    // Ends the test at once, because the next lines dereference the optional.
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_TRUE(answer->resolved) << c.name;
    EXPECT_EQ(answer->json, c.json) << c.name;
  }
}

TEST(WindowlessCalls, OtherPluginsAreNotAnswered) {
  EXPECT_FALSE(answer_windowless_call("plugin:dialog|open").has_value());
  // Leaves the prefix only at the byte where the bar must stand.
  EXPECT_FALSE(answer_windowless_call("plugin:windowx|close").has_value());
  EXPECT_FALSE(answer_windowless_call("set_title").has_value());
}

}  // namespace windowless_calls_test
}  // namespace
}  // namespace tavum::shell
