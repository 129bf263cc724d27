/*
 * Runs the window commands through the dispatcher against fake windows that record their
 * operations and can be told to fail. The answers are compared as whole values, so both the
 * outcome and the exact text count. The tests cover a missing window, the two directions of the
 * toggle, the failure of each toolkit step and the plain success of minimise and close.
 */
#include "src/app/commands/internal/window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app::commands {
namespace {
namespace window_test {

using testing::AnswerLog;
using testing::args;
using testing::FakeWindows;
using testing::json_text;

// The window commands answer before the handler returns, without the runtime.
Answer dispatch_now(std::shared_ptr<Windows> windows, std::string name) {
  // The runtime is there only to fill the context; nothing here runs it, so an answer that needed
  // it would be missing from the log below.
  async::TestRuntime runtime;
  AnswerLog log;
  EXPECT_TRUE(invoke_handler(CommandContext{&runtime, nullptr, std::move(windows)},
                             Invocation{std::move(name), args("{}"), log.responder()}));
  const std::vector<Answer> answers = log.answers();
  EXPECT_EQ(answers.size(), 1u);
  // With no answer the failure above is already recorded, and the empty one returned here avoids
  // reading the front of an empty vector.
  return answers.empty() ? Answer{} : answers.front();
}

TEST(WindowCommandsTest, WithoutAMainWindowEachIsRefused) {
  auto other_only = std::make_shared<FakeWindows>();
  other_only->main = nullptr;
  for (const char* name : {"minimize_window", "toggle_maximize_window", "close_window"}) {
    // The two lines reach the same refusal by different ways: here there are no windows at all,
    // below there is a set of windows whose main one is null.
    EXPECT_EQ(dispatch_now(nullptr, name), Answer::rejected(json_text("Main window not found"))) << name;
    EXPECT_EQ(dispatch_now(other_only, name), Answer::rejected(json_text("Main window not found"))) << name;
  }
}

TEST(WindowCommandsTest, TheToggleRestoresAMaximisedWindowAndMaximisesAnyOther) {
  // Both calls share this fake, so the state left by the first toggle decides the direction of the
  // second.
  auto windows = std::make_shared<FakeWindows>();
  EXPECT_EQ(dispatch_now(windows, "toggle_maximize_window"), Answer::resolved("null"));
  EXPECT_TRUE(windows->main->maximized);
  EXPECT_EQ(dispatch_now(windows, "toggle_maximize_window"), Answer::resolved("null"));
  EXPECT_FALSE(windows->main->maximized);
  // The record shows that each toggle asks for the state before it changes it.
  EXPECT_EQ(windows->main->operations,
            (std::vector<std::string>{"is_maximized", "maximize", "is_maximized", "unmaximize"}));
}

TEST(WindowCommandsTest, ToolkitFailuresFollowTheirPrefixes) {
  struct Case {
    const char* command;
    // Sets the one error the case is about. The lambdas below capture nothing, so they convert to
    // this plain function pointer.
    void (*fail)(testing::FakeWindow&);
    // The state before the call, which picks the branch of the toggle: the unmaximize failure can
    // be reached only from a maximised window.
    bool maximized;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"minimize_window", [](testing::FakeWindow& w) { w.minimize_error = "busy"; }, false,
       "Failed to minimize window: busy"},
      {"toggle_maximize_window", [](testing::FakeWindow& w) { w.maximized_error = "gone"; }, false,
       "Failed to check maximize state: gone"},
      {"toggle_maximize_window", [](testing::FakeWindow& w) { w.maximize_error = "no"; }, false,
       "Failed to maximize window: no"},
      {"toggle_maximize_window", [](testing::FakeWindow& w) { w.unmaximize_error = "no"; }, true,
       "Failed to unmaximize window: no"},
      {"close_window", [](testing::FakeWindow& w) { w.close_error = "refused"; }, false,
       "Failed to close window: refused"},
  };
  for (const Case& c : cases) {
    // A new fake for each case, so an error set by one does not carry over to the next.
    auto windows = std::make_shared<FakeWindows>();
    windows->main->maximized = c.maximized;
    c.fail(*windows->main);
    EXPECT_EQ(dispatch_now(windows, c.command), Answer::rejected(json_text(c.text))) << c.text;
    // A failed command must leave the window in the state it started from.
    EXPECT_EQ(windows->main->maximized, c.maximized) << c.text;
  }
}

TEST(WindowCommandsTest, MinimiseAndCloseReachTheMainWindow) {
  auto windows = std::make_shared<FakeWindows>();
  EXPECT_EQ(dispatch_now(windows, "minimize_window"), Answer::resolved("null"));
  EXPECT_EQ(dispatch_now(windows, "close_window"), Answer::resolved("null"));
  // Nothing else may be recorded: neither command asks for the maximised state first.
  EXPECT_EQ(windows->main->operations, (std::vector<std::string>{"minimize", "close"}));
}

}  // namespace window_test
}  // namespace
}  // namespace tavum::app::commands
