/*
 * Drives `invoke_handler` from a command name to its recorded answer, and checks the envelope text
 * and the once-only rule of `Responder` directly. The fixture hands a call over, runs the test
 * runtime until idle and reads the log, because an asynchronous command has merely been spawned
 * when the handler returns. The context has no state and no windows, so these tests are about
 * routing and answering, not about what a command does. The `ResponderTest` cases need no runtime:
 * they give, drop or move a responder and count what arrived.
 */
#include "src/app/commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/app/commands/command_names.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app::commands {
namespace {
namespace dispatcher_test {

using testing::AnswerLog;
using testing::args;
using testing::json_text;

class DispatcherTest : public ::testing::Test {
 protected:
  // Dispatches one call, runs the runtime until nothing is left, and gives every answer it got.
  std::vector<Answer> call(std::string name, Arguments arguments = args("{}")) {
    // A fresh log per call keeps the answers of earlier calls out of the count.
    AnswerLog log;
    handled = invoke_handler(context, Invocation{std::move(name), std::move(arguments), log.responder()});
    // Without this run an asynchronous command would leave the log empty; window commands and
    // unknown names are answered before it.
    runtime.run_until_idle();
    return log.answers();
  }
  // The count is checked with EXPECT because a gtest ASSERT cannot be used in a function that
  // returns a value; the empty case then gives a default `Answer` instead of calling `front()` on
  // nothing.
  Answer only_answer(std::string name, Arguments arguments = args("{}")) {
    std::vector<Answer> answers = call(std::move(name), std::move(arguments));
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Answer{} : answers.front();
  }

  async::TestRuntime runtime;
  CommandContext context{&runtime, nullptr, nullptr};
  bool handled = false;
};

// The list itself, every name in its place, is pinned by the committed bindings (bindings_test.cpp).
TEST_F(DispatcherTest, EveryCommandNameIsHandledAndAnsweredOnce) {
  for (std::size_t i = 0; i < kCommandNames.size(); ++i) {
    const std::string name(kCommandNames[i]);
    EXPECT_EQ(command_index(name), i) << name;
    // Every command gets `{}`, so one with a required argument may well refuse the call. That
    // still counts: `handled` is true for a known name, and the check below excludes just the "not
    // found" text.
    const std::vector<Answer> answers = call(name);
    EXPECT_TRUE(handled) << name;
    EXPECT_EQ(answers.size(), 1u) << name;
    if (!answers.empty()) {
      EXPECT_NE(answers.front(), Answer::rejected(json_text("Command " + name + " not found")));
    }
  }
}

TEST_F(DispatcherTest, NearMissesAreNotCommands) {
  // The NUL is appended to a `std::string`, giving seven bytes; a comparison that stopped at the
  // NUL would see "resign" and wrongly match.
  const std::string nul_inside = std::string("resign") + '\0';
  // The near misses differ in case, spaces, separators or length. The one ending in X is a real
  // name of 35 bytes plus one, and the run of 36 letters has that same length.
  const std::vector<std::string> near_misses = {
      "Resign", "resign ", " resign", "resig", "resigns", "", "RESIGN", "get-snapshot", "getSnapshot",
      std::string(36, 'a'), "update_engine_profile_option_valuesX", std::string(1000, 'x'), nul_inside,
  };
  for (const std::string& name : near_misses) {
    EXPECT_FALSE(command_index(name).has_value()) << name;
    const Answer answer = only_answer(name);
    EXPECT_FALSE(handled) << name;
    // `rejected` takes finished JSON, so the expected text goes through `json_text`, which also
    // has to carry the embedded NUL.
    EXPECT_EQ(answer, Answer::rejected(json_text("Command " + name + " not found"))) << name;
  }
}

TEST_F(DispatcherTest, AnswersCarryTheEnvelopeOfTheBindings) {
  EXPECT_EQ(Answer::resolved("null").envelope(), R"({"status":"ok","data":null})");
  EXPECT_EQ(Answer::resolved(R"({"a":1})").envelope(), R"({"status":"ok","data":{"a":1}})");
  // `rejected_text` quotes plain text into a JSON string, while `rejected` puts its JSON in as it
  // stands, so the Io error below stays an object.
  EXPECT_EQ(Answer::rejected_text("Main window not found").envelope(),
            R"({"status":"error","error":"Main window not found"})");
  EXPECT_EQ(Answer::rejected(R"({"Io":"x"})").envelope(), R"({"status":"error","error":{"Io":"x"}})");
}

TEST(ResponderTest, AnswersExactlyOnceEvenWhenDroppedOrAskedTwice) {
  {
    AnswerLog log;
    {
      // The inner block ends the responder before the log is read, so a second answer sent by the
      // destructor would show up here too.
      Responder responder = log.responder();
      responder.answer(Answer::resolved("1"));
      responder.answer(Answer::resolved("2"));
    }
    EXPECT_EQ(log.answers(), std::vector<Answer>{Answer::resolved("1")});
  }
  {
    AnswerLog log;
    { Responder dropped = log.responder(); }
    EXPECT_EQ(log.answers(), std::vector<Answer>{Answer::rejected_text(kNoAnswerText)});
  }
  {
    AnswerLog log;
    Responder first = log.responder();
    Responder moved = std::move(first);
    moved.answer(Answer::resolved("null"));
    EXPECT_EQ(log.answers().size(), 1u);
  }
}

// Only a shell takes an answer whose long parts are kept texts; every other caller gets the whole text.
TEST(ResponderTest, AnAnswerInPiecesIsWholeForAResponderThatTakesNone) {
  const auto kept = std::make_shared<const std::string>(R"("a","b")");
  // The kept text goes in at offset 1 of `[,1]`: `[`, then `"a","b"`, then `,1]`, which makes
  // `["a","b",1]`.
  const Answer pieced = Answer::resolved(tavum::json::PiecedText{"[,1]", {{1, kept}}});
  for (const AnswerPieces pieces : {AnswerPieces::Whole, AnswerPieces::Kept}) {
    std::vector<Answer> answers;
    {
      // The responder is moved before it answers, so the choice of pieces has to travel with it.
      // Both objects end with this block, so a moved-from responder that still answered would make
      // the size 2.
      Responder responder([&](Answer answer) { answers.push_back(std::move(answer)); }, pieces);
      Responder moved = std::move(responder);
      moved.answer(pieced);
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], pieces == AnswerPieces::Kept ? pieced : Answer::resolved(R"(["a","b",1])"));
  }
}

}  // namespace dispatcher_test
}  // namespace
}  // namespace tavum::app::commands
