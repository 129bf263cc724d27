// The identification, the board picture and the flip, through the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine_process.hpp"
#include "util/process.hpp"

namespace engine {
namespace {
namespace engine_texts_test {

using ::testing::HasSubstr;
using testing::EngineFolder;
using testing::EngineRun;

// The option block of "usi", every option in registration order.
std::string option_block() {
  // The same formula as in Engine::add_options, so the expected maximum follows the machine that
  // runs the test.
  const int64_t max_threads = std::max<int64_t>(4 * static_cast<int64_t>(logical_processor_count()), 1024);
  // The first seven lines are the options of Engine::add_options, in its order; a changed name,
  // default, range or position there has to be changed here too. The large maxima of DepthLimit
  // and NodesLimit are those of int32_t and int64_t, and an empty string default is shown as
  // <empty>.
  return "option name Threads type spin default 4 min 1 max " + std::to_string(max_threads) +
         "\n"
         "option name NumaPolicy type string default auto\n"
         "option name USI_Ponder type check default false\n"
         "option name Stochastic_Ponder type check default false\n"
         "option name DepthLimit type spin default 0 min 0 max 2147483647\n"
         "option name NodesLimit type spin default 0 min 0 max 9223372036854775807\n"
         "option name DebugLogFile type string default <empty>\n"
         "option name USI_Hash type spin default 1024 min 1 max 33554432\n"
         "option name MultiPV type spin default 1 min 1 max 600\n"
         "option name DrawValueBlack type spin default -2 min -30000 max 30000\n"
         "option name DrawValueWhite type spin default -2 min -30000 max 30000\n"
         "option name ResignValue type spin default 99999 min 0 max 99999\n"
         "option name MaxMovesToDraw type spin default 0 min 0 max 100000\n"
         "option name PvInterval type spin default 300 min 0 max 100000000\n"
         "option name ConsiderationMode type check default false\n"
         "option name OutputFailLHPV type check default true\n"
         "option name GenerateAllLegalMoves type check default false\n"
         "option name EnteringKingRule type combo default CSARule27 var NoEnteringKing var CSARule24 var "
         "CSARule24H var CSARule27 var CSARule27H var TryRule\n"
         "option name NetworkDelay type spin default 120 min 0 max 10000\n"
         "option name NetworkDelay2 type spin default 1120 min 0 max 10000\n"
         "option name MinimumThinkingTime type spin default 2000 min 1 max 100000\n"
         "option name SlowMover type spin default 100 min 1 max 1000\n"
         "option name RoundUpToFullSecond type check default true\n"
         "option name USI_OwnBook type check default true\n"
         "option name NarrowBook type check default false\n"
         "option name BookMoves type spin default 16 min 0 max 10000\n"
         "option name BookIgnoreRate type spin default 0 min 0 max 100\n"
         "option name BookFile type combo default standard_book.db var no_book var standard_book.db var "
         "mikazen_book1.db var mikazen_book2.db var mikazen_book3.db var mikazen_book4.db var user_book1.db var "
         "user_book2.db var user_book3.db var book.bin\n"
         "option name BookDir type string default book\n"
         "option name BookEvalDiff type spin default 30 min 0 max 99999\n"
         "option name BookEvalBlackLimit type spin default 0 min -99999 max 99999\n"
         "option name BookEvalWhiteLimit type spin default -140 min -99999 max 99999\n"
         "option name BookDepthLimit type spin default 16 min 0 max 99999\n"
         "option name BookOnTheFly type check default false\n"
         "option name ConsiderBookMoveCount type check default false\n"
         "option name BookPvMoves type spin default 8 min 1 max 246\n"
         "option name IgnoreBookPly type check default false\n"
         "option name FlippedBook type check default true\n"
         "option name EvalDir type string default eval\n"
         "option name FV_SCALE type spin default 16 min 1 max 128\n"
         "option name GTAIL_T type spin default 400 min 0 max 8000\n"
         "option name GTAIL_GAIN type spin default 100 min 100 max 2000\n"
         "usiok\n";
}

// The name of the program under test, which is the AVX2 build's also when these tests are the portable ones.
std::string built_in_name() {
#if defined(TAVUM_ENGINE_PROGRAM_AVX2)
  return "Mikazenta NNUE 9.30git 64AVX2 TOURNAMENT";
#else
  // The instruction set is empty in this build, so " 64" and " TOURNAMENT" meet with a single
  // space between them.
  return "Mikazenta NNUE 9.30git 64 TOURNAMENT";
#endif
}

// Without a name file, Engine::usi joins the engine name, evaluation name, version and instruction
// set. The whole output is compared, so one extra line anywhere fails the test.
TEST(EngineIdentification, UsiAnswer) {
  const EngineFolder folder;
  EXPECT_EQ(folder.run("usi\nquit\n").out,
            "id name " + built_in_name() + "\nid author the Tavum developers\n" + option_block());
}

// Each case gives the raw content of the name file and the two texts that "usi" must make of it.
TEST(EngineIdentification, NameFileInTheWorkingDirectory) {
  struct Case {
    std::string file, name, author;
  };
  // std::getline cuts at \n alone, so the \r of a CRLF file stays in both texts. Without a line
  // end, reading "My Engine" reaches the end of the file, and the second getline fails before
  // touching the author. After "My Engine\n" the stream is still good, so the second getline
  // clears the author and then finds nothing. For the empty file, peek keeps the first getline
  // from clearing the default name.
  const Case cases[] = {
      {"My Engine\nMe\n", "My Engine", "Me"},
      {"My Engine\r\nMe\r\nignored\n", "My Engine\r", "Me\r"},
      {"", "default engine", "default author"},
      {"My Engine", "My Engine", "default author"},
      {"My Engine\n", "My Engine", ""},
      {"My Engine\n\nMe\n", "My Engine", ""},
  };
  for (const Case& c : cases) {
    // New folders for each case, and separate ones for program and working directory, so a name
    // read from the wrong place shows up as "Wrong".
    const EngineFolder folder;
    const EngineFolder working;
    working.write("engine_name.txt", c.file);
    // The program folder's own name file plays no part.
    folder.write("engine_name.txt", "Wrong\nWrong\n");
    const EngineRun run = folder.run("usi\nquit\n", testing::working_in(working.path()));
    // The file content is streamed as the failure message, since the cases have no other label.
    EXPECT_EQ(run.out, "id name " + c.name + "\nid author " + c.author + "\n" + option_block()) << c.file;
  }
}

// Rank 1 is on top and file 9 on the left, as Engine::display loops. A square is a mark, ^ for
// White or a space for Black, and a piece sign; 口 is an empty square. display ends its text with
// one line end, and printing it adds the second.
constexpr std::string_view START_PICTURE =
    "^香^桂^銀^金^玉^金^銀^桂^香\n"
    " 口^飛 口 口 口 口 口^角 口\n"
    "^歩^歩^歩^歩^歩^歩^歩^歩^歩\n"
    " 口 口 口 口 口 口 口 口 口\n"
    " 口 口 口 口 口 口 口 口 口\n"
    " 口 口 口 口 口 口 口 口 口\n"
    " 歩 歩 歩 歩 歩 歩 歩 歩 歩\n"
    " 口 角 口 口 口 口 口 飛 口\n"
    " 香 桂 銀 金 玉 金 銀 桂 香\n"
    "先手 手駒 :  , 後手 手駒 : \n"
    "手番 = 先手\n"
    "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n\n";

// A middle-game position with White to move and pieces in both hands. The hand RGgsn5p reads as
// rook and gold for Black, and gold, silver, knight and five pawns for White; the picture starts
// with the pawns and shows a count only above one. と is the promoted pawn, +P in the SFEN.
constexpr std::string_view MATSURI_PICTURE =
    "^香 口 口 口 口 口 口^桂^香\n"
    " 口 口 口 口 口 と 口^金^玉\n"
    " 口 口^桂^歩 口 銀 口 口 口\n"
    "^歩 口^歩 口 口 口 口 歩^歩\n"
    " 口 口 口 歩 口 口 銀^歩 口\n"
    " 口 歩 歩^角 口 口 歩 口 歩\n"
    " 歩 口 口 口 口 口 金 銀 口\n"
    " 飛 口 口 口 口 口 口 口 口\n"
    " 香 桂 口 口 口 口^角 玉 香\n"
    "先手 手駒 :  飛 金 , 後手 手駒 :  歩5 桂 銀 金\n"
    "手番 = 後手\n"
    "sfen l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1\n\n";

TEST(EngineDisplay, BoardPictures) {
  const EngineFolder folder;
  // Before any "position" the engine already holds the start position.
  EXPECT_EQ(folder.run("d\nquit\n").out, START_PICTURE);
  // The second picture has to equal the start picture exactly, so "position" must also replace the
  // hands and the side to move left by the matsuri position.
  EXPECT_EQ(folder.run("matsuri\nd\nposition startpos\nd\n").out,
            "The matsuri position has been set.\n" + std::string(MATSURI_PICTURE) + std::string(START_PICTURE));
  // Hand 2PB2p: two pawns and a bishop for Black, two pawns for White. Pawns written before the
  // bishop are accepted.
  const EngineRun hands = folder.run("position sfen 4k4/9/9/9/9/9/9/9/4K4 b 2PB2p 1\nd\n");
  EXPECT_THAT(hands.out, HasSubstr("先手 手駒 :  歩2 角 , 後手 手駒 :  歩2\n"));
}

TEST(EngineDisplay, FlipTurnsThePositionAndSwapsTheColours) {
  const EngineFolder folder;
  const EngineRun run = folder.run(
      "position sfen lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21\nflip\nd\nflip\n"
      "d\n");
  // Turned by 180 degrees, the top rank lnsgk1snl is read backwards with its case swapped and
  // becomes the bottom rank LNS1KGSNL. The hand BP2p becomes 2Pbp, b becomes w, and the move
  // number 21 stays.
  EXPECT_THAT(run.out, HasSubstr("sfen lnsgk2nl/6gs1/p1pppp2p/6p2/1r7/1pP6/P1BPPPP1P/2G4R1/LNS1KGSNL w 2Pbp 21\n"));
  // A second flip must restore the original text. The program does not echo its input, so this
  // match can only come from the second "d".
  EXPECT_THAT(run.out, HasSubstr("sfen lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21\n"));
}

}  // namespace engine_texts_test
}  // namespace
}  // namespace engine
