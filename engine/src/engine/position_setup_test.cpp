// "position", "go perft" and "moves": the engine's set-up and the whole program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/mikazenta_engine.hpp"
#include "engine_process.hpp"

namespace engine {
namespace {
namespace position_setup_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::EngineFolder;
using testing::EngineRun;

const std::string START(START_SFEN);

// Follows a move list through success, a refusal in the middle and a pass.
TEST(PositionSetUp, MovesAreMadeInOrderAndAnIllegalOneStopsThem) {
  MikazentaEngine engine;
  EXPECT_TRUE(engine.set_position(START, {"7g7f", "3c3d"}).has_value());
  // Two moves on from move 1 the number is 3 and Black is to move again.
  EXPECT_EQ(engine.sfen(), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3");

  ::testing::internal::CaptureStdout();
  // After the first 7g7f the square 7g is empty and White is to move, so the same text fails. The
  // loop returns there, and 3c3d is not tried.
  const auto refused = engine.set_position(START, {"7g7f", "7g7f", "3c3d"});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "info string Error! : Illegal Input Move : 7g7f\n");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Illegal move: 7g7f");
  // The moves before the refused one stay made.
  EXPECT_EQ(engine.sfen(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2");

  // "0000" passes: White to move in the start position.
  EXPECT_TRUE(engine.set_position(START, {"0000"}).has_value());
  EXPECT_EQ(engine.sfen(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  // The pass has one state of its own, and the state before it is the root, which has none before
  // it. Each set_position starts a new history, so nothing of the two earlier calls is linked in.
  EXPECT_EQ(engine.get_position().st->previous->previous, nullptr);
}

TEST(PositionSetUp, SpecialWordsAreNoMovesOfAGame) {
  // Resigning and declaring are no moves of a position; a null move while in check would leave the king
  // to be taken. Each is refused like an illegal move, and the position stays sound.
  const std::string check = "4k4/9/9/9/9/9/9/4r4/4K4 b - 1";
  // sfen_after is the position expected after the refusal, including the moves made before the
  // refused word.
  struct Case {
    std::string sfen;
    std::vector<std::string> moves;
    std::string sfen_after;
  };
  // In the first row 7g7f stands when "resign" is refused, so White is to move at number 2. In the
  // others the single word is refused and nothing changes. The last three spell the same null
  // move, tried while White's rook on 5h checks the king on 5i.
  const Case cases[] = {
      {START, {"7g7f", "resign"}, "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"},
      {START, {"win"}, START},
      {check, {"0000"}, check},
      {check, {"null"}, check},
      {check, {"pass"}, check},
  };
  for (const Case& c : cases) {
    MikazentaEngine engine;
    ::testing::internal::CaptureStdout();
    const auto refused = engine.set_position(c.sfen, c.moves);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "info string Error! : Illegal Input Move : " + c.moves.back() + "\n");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Illegal move: " + c.moves.back());
    EXPECT_EQ(engine.sfen(), c.sfen_after);
    EXPECT_TRUE(engine.get_position().pos_is_ok());
  }
}

// The first five texts fail while the SFEN is read; the last one reads well and is refused only by
// the check of the finished position.
TEST(PositionSetUp, TextsThatWouldCorruptThePositionAreRefused) {
  struct Case {
    std::string sfen, error;
  };
  // A shogi set has 18 pawns and 2 bishops. A hand of 19 pawns is too large by itself, whereas 10
  // in hand are possible but make 19 with the nine on the board. Three bishops likewise pass the
  // hand check and fail the total.
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b 19P 1", "Invalid SFEN. Invalid hand count."},
      {"4k4/9/9/9/9/9/9/9/4K4 b 1000P 1", "Invalid SFEN. Invalid hand count."},
      {"4k4/9/9/9/9/9/PPPPPPPPP/9/4K4 b 10P 1", "Invalid SFEN. Too many pieces of a kind: P"},
      {"4k4/9/9/9/9/9/9/9/4K4 b 3B 1", "Invalid SFEN. Too many pieces of a kind: B"},
      {"4k4/9/9/9/9/9/9/9/4K4 b - -5", "Invalid SFEN. Invalid move number."},
      // White's king is attacked with Black to move: Black would take it.
      {"4k4/9/9/9/9/9/9/9/4R3K b - 1", "Invalid position. The side not to move is in check."},
  };
  for (const Case& c : cases) {
    MikazentaEngine engine;
    const auto refused = engine.set_position(c.sfen, {});
    ASSERT_FALSE(refused.has_value()) << c.sfen;
    EXPECT_EQ(refused.error(), c.error) << c.sfen;
  }
}

// The perft counts of the program's "go perft", and the per-move lines.
uint64_t nodes_searched(const std::string& out) {
  std::smatch match;
  const std::regex summary("\nNodes searched: ([0-9]+)\n\n");
  EXPECT_TRUE(std::regex_search(out, match, summary)) << out;
  // Without a match the failure is already recorded; returning 0 avoids calling stoull on an empty
  // text, which would throw and hide the output shown above.
  return match.empty() ? 0 : std::stoull(match[1]);
}

TEST(PerftCommand, PublishedCountsFromTheEvenStart) {
  const EngineFolder folder;
  // The entry at index 0 belongs to depth 1, hence depth - 1 below: 30 first moves, then 30 times
  // 30 replies.
  const uint64_t counts[] = {30, 900, 25470, 719731, 19861490};
  // Depth 5 takes about a minute in the sanitizer build.
  testing::RunOptions patient;
  patient.time_out = std::chrono::minutes(10);
  for (int depth = 1; depth <= 5; ++depth) {
    const EngineRun run = folder.run("position startpos\ngo perft " + std::to_string(depth) + "\nquit\n", patient);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(nodes_searched(run.out), counts[depth - 1]) << depth;
    // "go perft" only counts; a "bestmove" would mean that a search had been started as well.
    EXPECT_THAT(run.out, Not(HasSubstr("bestmove")));
  }
}

TEST(PerftCommand, LinesPerRootMove) {
  const EngineFolder folder;
  // No "position" is sent, so the count must start from the even start position, and without
  // "quit" the end of the input has to end the program.
  const EngineRun one = folder.run("go perft 1\n");
  std::istringstream lines(one.out);
  std::string line;
  int moves = 0;
  // Stops at the first line without ": ", which is the "Elapsed Time" line behind the last move.
  while (std::getline(lines, line) && line.find(": ") != std::string::npos) {
    // At depth 1 each root move is counted as 1 without being made on the board.
    EXPECT_THAT(line, ::testing::EndsWith(": 1"));
    ++moves;
  }
  EXPECT_EQ(moves, 30);
  EXPECT_THAT(one.out, ::testing::ContainsRegex("\nElapsed Time = [0-9]+ \\[ms\\]\n[0-9]+ NPS\n"));
  EXPECT_THAT(one.out, ::testing::StartsWith("1g1f: 1\n2g2f: 1\n"));

  // Every promotion choice counts: the bishop's exchange on the opened diagonal is there both ways.
  const EngineRun two = folder.run("position startpos moves 7g7f 3c3d\ngo perft 2\n");
  std::smatch both;
  // The two lines must stand next to each other with the promotion first. Their groups hold the
  // number of replies, which is the same whether or not the bishop promotes.
  ASSERT_TRUE(std::regex_search(two.out, both, std::regex("\n8h2b\\+: ([0-9]+)\n8h2b: ([0-9]+)\n"))) << two.out;
  EXPECT_EQ(both[1], both[2]);
  EXPECT_EQ(nodes_searched(two.out), 1422u);
  // A position without moves counts nothing.
  const EngineRun mated = folder.run("position sfen 4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1\ngo perft 3\n");
  EXPECT_EQ(nodes_searched(mated.out), 0u);
}

TEST(MovesCommand, TheLegalMovesOfTheCurrentPosition) {
  const EngineFolder folder;
  const EngineRun run = folder.run("moves\nposition sfen 4k4/9/9/9/9/9/9/9/4K4 b P 1\nmoves\n");
  std::istringstream lines(run.out);
  std::string start, drops;
  std::getline(lines, start);
  std::getline(lines, drops);
  // A space follows each move, the last one too, so the number of spaces is the number of moves.
  EXPECT_EQ(std::count(start.begin(), start.end(), ' '), 30);
  EXPECT_THAT(start, ::testing::StartsWith("1g1f 2g2f "));
  EXPECT_THAT(start, ::testing::EndsWith(" "));
  EXPECT_THAT(drops, HasSubstr("P*1b "));
  // Black's pawn could never move again from the first rank, so it may be dropped on 1b but not on
  // 1a.
  EXPECT_THAT(drops, Not(HasSubstr("P*1a")));
}

// The "isready" sent after the bad line must stay unanswered: the output is compared whole and the
// exit code is 1.
TEST(PositionCommand, AFailedPositionEndsTheProgram) {
  const EngineFolder folder;
  struct Case {
    std::string line, output;
  };
  // A refused move prints its own line before the critical error, while a position that cannot be
  // read gives the critical error alone. A bare "position" ends up in the SFEN reader and fails
  // there.
  const Case cases[] = {
      {"position startpos moves 7g7f 7g7f",
       "info string Error! : Illegal Input Move : 7g7f\n"
       "info string CRITICAL ERROR: Command `position startpos moves 7g7f 7g7f` failed. Reason: Illegal move: "
       "7g7f\n\n"},
      {"position startpos moves resign",
       "info string Error! : Illegal Input Move : resign\n"
       "info string CRITICAL ERROR: Command `position startpos moves resign` failed. Reason: Illegal move: "
       "resign\n\n"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b 19P 1",
       "info string CRITICAL ERROR: Command `position sfen 4k4/9/9/9/9/9/9/9/4K4 b 19P 1` failed. Reason: "
       "Invalid SFEN. Invalid hand count.\n\n"},
      {"position", "info string CRITICAL ERROR: Command `position` failed. Reason: Invalid SFEN. Board state "
                   "encoding ended but cursor not at end.\n\n"},
  };
  for (const Case& c : cases) {
    const EngineRun run = folder.run(c.line + "\nisready\n");
    EXPECT_EQ(run.exit_code, 1) << c.line;
    EXPECT_EQ(run.out, c.output) << c.line;
  }
}

}  // namespace position_setup_test
}  // namespace
}  // namespace engine
