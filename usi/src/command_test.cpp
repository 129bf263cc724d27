/*
 * Checks the exact text that command_text gives for every kind of command, and which commands it
 * refuses. Two tables pair a command with its expected line, and text_of turns a refusal into a
 * visible mismatch. The go table also runs append_go_params by itself, so the two ways of writing
 * the parameters cannot drift apart. The last test feeds line breaks through each kind of free
 * text.
 */
#include "usi/command.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace usi {
namespace {
namespace command_test {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

std::string text_of(const UsiCommand& command) {
  auto text = command_text(command);
  EXPECT_TRUE(text.has_value());
  return text.value_or("<refused>");
}

TEST(CommandTextTest, GoParameters) {
  struct Case {
    GoParams params;
    std::string text;
  };
  // The fold over the comma operator runs the setters from left to right on default parameters. A
  // case therefore names just the fields it sets, and their order in the case has no influence on
  // the order in the text.
  const auto go = [](auto&&... setters) {
    GoParams params;
    (setters(params), ...);
    return params;
  };
  const std::vector<Case> cases = {
      {go(), "go"},
      {go([](GoParams& p) { p.ponder = true; }, [](GoParams& p) { p.infinite = true; }), "go ponder infinite"},
      {go([](GoParams& p) { p.btime = milliseconds(300000); }, [](GoParams& p) { p.wtime = milliseconds(300000); },
          [](GoParams& p) { p.byoyomi = seconds(10); }),
       "go btime 300000 wtime 300000 byoyomi 10000"},
      {go([](GoParams& p) { p.ponder = true; }, [](GoParams& p) { p.btime = milliseconds(59000); },
          [](GoParams& p) { p.wtime = seconds(60); }, [](GoParams& p) { p.binc = seconds(10); },
          [](GoParams& p) { p.winc = seconds(10); }),
       "go ponder btime 59000 wtime 60000 binc 10000 winc 10000"},
      // Every field at once, in the fixed order, even a combination that makes no sense.
      {go([](GoParams& p) { p.mate = MateLimit::timeout(seconds(2)); }, [](GoParams& p) { p.infinite = true; },
          [](GoParams& p) { p.winc = milliseconds(5); }, [](GoParams& p) { p.binc = milliseconds(4); },
          [](GoParams& p) { p.byoyomi = milliseconds(3); }, [](GoParams& p) { p.wtime = milliseconds(2); },
          [](GoParams& p) { p.btime = milliseconds(1); }, [](GoParams& p) { p.ponder = true; }),
       "go ponder btime 1 wtime 2 byoyomi 3 binc 4 winc 5 infinite mate 2000"},
      {go([](GoParams& p) { p.mate = MateLimit::infinite(); }), "go mate infinite"},
      // Zero is written; absent is not.
      {go([](GoParams& p) { p.btime = nanoseconds(0); }, [](GoParams& p) { p.byoyomi = nanoseconds(0); }),
       "go btime 0 byoyomi 0"},
      {go([](GoParams& p) { p.mate = MateLimit::timeout(nanoseconds(0)); }), "go mate 0"},
      // Sub-millisecond parts are dropped, never rounded.
      {go([](GoParams& p) { p.byoyomi = nanoseconds(1'500'700'000); }), "go byoyomi 1500"},
      {go([](GoParams& p) { p.btime = nanoseconds(999'999); }), "go btime 0"},
      {go([](GoParams& p) { p.wtime = seconds(1) + nanoseconds(999'999'999); }), "go wtime 1999"},
      {go([](GoParams& p) { p.btime = seconds(123456789); }), "go btime 123456789000"},
      // A clock that ran past zero is not written with a sign.
      {go([](GoParams& p) { p.btime = milliseconds(-250); }), "go btime 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(UsiCommand::go(c.params)), c.text);
    // The parameters alone must begin with their own blank, or be empty for a bare "go". Putting
    // "go" in front has to give the same line as the whole command.
    std::string parameters;
    append_go_params(parameters, c.params);
    EXPECT_EQ("go" + parameters, c.text);
  }
}

TEST(CommandTextTest, EveryCommand) {
  struct Case {
    UsiCommand command;
    std::string text;
  };
  // The option cases separate an empty value from an absent one: the first keeps " value " with
  // its trailing blank, the second drops the keyword. Blanks inside a value survive as they are,
  // as the double one in "C:/my  evals" shows.
  const std::vector<Case> cases = {
      {UsiCommand::game_over(GameOverResult::Win), "gameover win"},
      {UsiCommand::game_over(GameOverResult::Lose), "gameover lose"},
      {UsiCommand::game_over(GameOverResult::Draw), "gameover draw"},
      {UsiCommand::is_ready(), "isready"},
      {UsiCommand::ponder_hit(), "ponderhit"},
      {UsiCommand::stop(), "stop"},
      {UsiCommand::usi(), "usi"},
      {UsiCommand::usi_new_game(), "usinewgame"},
      {UsiCommand::quit(), "quit"},
      // The startpos rule is a case-sensitive prefix test on the bytes.
      {UsiCommand::position("startpos"), "position startpos"},
      {UsiCommand::position("startpos moves 7g7f 3c3d"), "position startpos moves 7g7f 3c3d"},
      {UsiCommand::position("startposition"), "position startposition"},
      {UsiCommand::position("Startpos"), "position sfen Startpos"},
      {UsiCommand::position(" startpos"), "position sfen  startpos"},
      {UsiCommand::position("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1 moves 3c3d"),
       "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1 moves 3c3d"},
      {UsiCommand::position(""), "position sfen "},
      {UsiCommand::set_option("USI_Hash", "256"), "setoption name USI_Hash value 256"},
      {UsiCommand::set_option("BookFile", ""), "setoption name BookFile value "},
      {UsiCommand::set_option("Clear Hash", std::nullopt), "setoption name Clear Hash"},
      {UsiCommand::set_option("Eval Dir", "C:/my  evals"), "setoption name Eval Dir value C:/my  evals"},
      {UsiCommand::set_option("", std::nullopt), "setoption name "},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.command), c.text);
}

TEST(CommandTextTest, RefusesEveryLineBreak) {
  // A break is refused wherever it stands: in a position, an option value or an option name, in
  // the middle or at the end. A lone carriage return is enough. Written out, the first case would
  // have reached the engine as two commands, the second being "quit".
  const std::vector<UsiCommand> refused = {
      UsiCommand::position("startpos\nquit"),
      UsiCommand::position("startpos\r"),
      UsiCommand::set_option("USI_Hash", "256\nsetoption name Threads value 64"),
      UsiCommand::set_option("USI\rHash", "1"),
      UsiCommand::set_option("Clear Hash\n", std::nullopt),
  };
  for (const UsiCommand& command : refused) {
    auto text = command_text(command);
    // ASSERT rather than EXPECT, because the next line reads error(), which a successful result
    // does not have.
    ASSERT_FALSE(text.has_value());
    EXPECT_NE(text.error().text.find_first_of("\r\n"), std::string::npos);
  }
  // Other characters are the caller's business: the command stays one line.
  EXPECT_EQ(text_of(UsiCommand::set_option("Name", "a\tb")), "setoption name Name value a\tb");
}

}  // namespace command_test
}  // namespace
}  // namespace usi
