// The search as the program runs it: "go" with its limits, the answers without a search, "stop",
// "ponderhit", MultiPV and the mate request. Searches stay shallow or short so that the tests stay quick
// in every build.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine_process.hpp"

namespace engine {
namespace {
namespace main_thread_test {

using namespace std::chrono_literals;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::EngineFolder;
using testing::EngineRun;
using testing::EngineSession;

// One thread and a small table keep the start-up short.
constexpr std::string_view SMALL = "setoption name Threads value 1\nsetoption name USI_Hash value 16";

// White to move, mated: the gold on 2b guards 1b and 2a and the gold on 2c guards it.
constexpr std::string_view MATED = "position sfen 8k/7G1/7G1/9/9/9/9/9/K8 w - 1";
// Black to move mates in one with the gold in hand (G*1b or G*2b).
constexpr std::string_view MATE_IN_ONE = "position sfen 8k/9/7G1/9/9/9/9/9/K8 b G 1";

size_t count_of(const std::string& text, std::string_view word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

// A program made ready once, then given one search after another; the end of the input would stop a
// running search, so every search is awaited before the next line.
class SearchSession {
 public:
  explicit SearchSession(const EngineFolder& folder, std::string_view options = "") : session_(folder.program()) {
    session_.send(std::string(SMALL) + "\n" + std::string(options) + "isready");
    EXPECT_TRUE(session_.wait_for("readyok", 60s));
  }
  ~SearchSession() { EXPECT_EQ(session_.finish(30s), 0); }

  // The output of one search, up to its last line ("bestmove" or, for a mate request, "checkmate").
  std::string search(std::string_view position, std::string_view go, std::string_view last = "bestmove") {
    const size_t from = session_.mark();
    session_.send(std::string(position) + "\n" + std::string(go));
    EXPECT_TRUE(session_.wait_for(last, 60s)) << go << "\n" << session_.out().substr(from);
    EXPECT_TRUE(session_.wait_for("\n", 5s));
    return session_.out().substr(from);
  }
  EngineSession& raw() { return session_; }

 private:
  EngineSession session_;
};

// One search in a program of its own.
std::string search_once(const EngineFolder& folder, std::string_view position, std::string_view go,
                        std::string_view last = "bestmove", std::string_view options = "") {
  SearchSession engine(folder, options);
  return engine.search(position, go, last);
}

TEST(SearchProgram, AnswersWithoutASearch) {
  const EngineFolder folder;
  SearchSession engine(folder);
  // No legal move: the resign pair.
  const std::string mated = engine.search(MATED, "go btime 1000 wtime 1000 byoyomi 100");
  EXPECT_THAT(mated, ContainsRegex("info depth 0 .*score mate -1 .*pv resign\n"));
  EXPECT_THAT(mated, HasSubstr("bestmove resign\n"));
  EXPECT_EQ(count_of(mated, "bestmove"), 1u);
  // A declaration win under the default 27-point rule: Black's king in the camp with 13 pieces there
  // worth 29 points.
  const std::string declared =
      engine.search("position sfen RB2K2BR/PPPPPPPPP/9/9/9/9/9/9/4k4 b 4g4s4n4l9p 1", "go btime 1000 wtime 1000 byoyomi 100");
  EXPECT_THAT(declared, ContainsRegex("score mate 1 .*pv win\n"));
  EXPECT_THAT(declared, HasSubstr("bestmove win\n"));
}

TEST(SearchProgram, FindsAMateInOne) {
  const EngineFolder folder;
  SearchSession engine(folder);
  const std::string out = engine.search(MATE_IN_ONE, "go depth 4");
  EXPECT_THAT(out, HasSubstr("score mate 1 "));
  EXPECT_THAT(out, ContainsRegex("bestmove G\\*(1b|2b)\n"));
  // A mate request answers with the mating line within its milliseconds, and without one when the
  // position has none; a word that is no number ends the reading of the line.
  EXPECT_THAT(search_once(folder, MATE_IN_ONE, "go mate 1000", "checkmate"), ContainsRegex("checkmate G\\*(1b|2b)\n"));
  const std::string none = search_once(folder, "position startpos", "go mate 300", "checkmate");
  EXPECT_THAT(none, HasSubstr("checkmate nomate\n"));
  EXPECT_THAT(none, Not(HasSubstr("bestmove")));
  EXPECT_THAT(search_once(folder, "position startpos", "go mate x depth 2"), HasSubstr("bestmove"));
}

TEST(SearchProgram, GoWithEveryLimitEnds) {
  const EngineFolder folder;
  for (const std::string_view go : {"go depth 3", "go nodes 3000", "go movetime 200", "go btime 500 wtime 500 byoyomi 100",
                                    "go btime 3000 wtime 3000 binc 100 winc 100", "go byoyomi 200",
                                    "go searchmoves 2g2f 7g7f depth 3"}) {
    const std::string out = search_once(folder, "position startpos moves 7g7f 3c3d", go);
    EXPECT_THAT(out, ContainsRegex("info depth [0-9]+ seldepth [0-9]+ multipv 1 score cp -?[0-9]+ .*pv ")) << go;
    EXPECT_EQ(count_of(out, "bestmove "), 1u) << go;
  }
  const std::string restricted = search_once(folder, "position startpos", "go depth 3 searchmoves 9g9f 1g1f");
  EXPECT_THAT(restricted, ContainsRegex("bestmove (9g9f|1g1f)"));
  // A "go" before any "isready" builds the threads and the table first.
  EngineSession unready(folder.program());
  unready.send(std::string(SMALL) + "\nposition startpos\ngo depth 2");
  EXPECT_TRUE(unready.wait_for("bestmove ", 60s));
  EXPECT_EQ(unready.finish(30s), 0);
}

// Times at the top of the 64-bit range: the budget saturates instead of overflowing, the search runs
// until "stop" and answers with a move of the position.
TEST(SearchProgram, TimesNearTheLimitAreAnsweredWithALegalMove) {
  const EngineFolder folder;
  const std::string most = "9223372036854775807";
  for (const std::string& go : {"go btime 0 wtime 0 byoyomi " + most, "go btime " + most + " wtime " + most,
                                "go btime 1000 wtime 1000 binc " + most + " winc " + most, "go rtime " + most,
                                "go movetime " + most}) {
    SearchSession engine(folder);
    EngineSession& session = engine.raw();
    const size_t from = session.mark();
    session.send("position startpos moves 7g7f 3c3d\n" + go);
    ASSERT_TRUE(session.wait_for("info depth ", 30s)) << go;
    session.send("stop");
    ASSERT_TRUE(session.wait_for("bestmove ", 30s)) << go;
    ASSERT_TRUE(session.wait_for("\n", 5s));
    EXPECT_THAT(session.out().substr(from), ContainsRegex("bestmove ([1-9][a-i][1-9][a-i]\\+?|[PLNSGBR]\\*[1-9][a-i])[ \n]"))
        << go;
  }
}

TEST(SearchProgram, MultiPvReportsOneLinePerRootMoveAtMost) {
  const EngineFolder folder;
  SearchSession engine(folder, "setoption name MultiPV value 5\n");
  const std::string five = engine.search("position startpos", "go depth 3");
  EXPECT_THAT(five, HasSubstr(" multipv 5 "));
  EXPECT_THAT(five, Not(HasSubstr(" multipv 6 ")));
  // White's king on 1a in check by Black's lance on 1i: only 2a and 2b are open to it.
  const std::string few = engine.search("position sfen 8k/9/9/9/9/9/9/9/K7L w - 1", "go depth 3");
  EXPECT_THAT(few, HasSubstr(" multipv 2 "));
  EXPECT_THAT(few, Not(HasSubstr(" multipv 3 ")));
}

TEST(SearchProgram, InfiniteAndPonderHoldTheBestmoveUntilStopOrPonderhit) {
  const EngineFolder folder;
  {
    EngineSession session(folder.program());
    session.send(std::string(SMALL) + "\nisready");
    ASSERT_TRUE(session.wait_for("readyok", 20s));
    session.send("position startpos\ngo infinite");
    ASSERT_TRUE(session.wait_for("info depth ", 20s));
    // While it runs, isready answers at once and setoption waits for the end of the search.
    session.send("isready\nsetoption name MultiPV value 2");
    EXPECT_TRUE(session.wait_for("readyok", 5s));
    EXPECT_FALSE(session.wait_for("bestmove", 300ms));
    session.send("stop");
    EXPECT_TRUE(session.wait_for("bestmove", 5s));
    EXPECT_EQ(count_of(session.out(), "bestmove"), 1u);
    // The option set during the search holds for the next one.
    session.send("go depth 2");
    EXPECT_TRUE(session.wait_for(" multipv 2 ", 20s));
    EXPECT_EQ(session.finish(20s), 0);
  }
  for (const std::string_view stochastic : {"false", "true"}) {
    EngineSession session(folder.program());
    session.send(std::string(SMALL) + "\nsetoption name Stochastic_Ponder value " + std::string(stochastic) + "\nisready");
    ASSERT_TRUE(session.wait_for("readyok", 20s));
    session.send("position startpos moves 7g7f 3c3d\ngo ponder btime 0 wtime 0 byoyomi 300");
    ASSERT_TRUE(session.wait_for("info depth ", 20s)) << stochastic;
    EXPECT_FALSE(session.wait_for("bestmove", 500ms)) << stochastic;
    session.send("ponderhit");
    EXPECT_TRUE(session.wait_for("bestmove", 10s)) << stochastic << session.out();
    EXPECT_EQ(session.finish(10s), 0);
    EXPECT_EQ(count_of(session.out(), "bestmove"), 1u) << stochastic << session.out();
  }
}

// Writes that a GUI sends while a search is ending: a "stop" or "ponderhit" belongs to the "go" before
// it, whether that search runs or still waits to start, and every "go" gets exactly one "bestmove".
TEST(SearchProgram, EveryGoGetsOneBestmoveWhateverWaits) {
  std::string pairs;
  for (int i = 0; i < 200; ++i) pairs += "go infinite\nstop\n";
  struct Row {
    std::string_view name;
    std::vector<std::string> writes;  // each sent in one write, the first once its search reports
    size_t gos;
  };
  const std::vector<Row> rows = {
      {"stop, position, go, twice", {"position startpos\ngo infinite",
        "stop\nposition startpos moves 7g7f\ngo infinite\nstop\nposition startpos moves 2g2f\ngo infinite\nstop"}, 3},
      {"ponderhit right after go ponder", {"position startpos\ngo btime 0 wtime 0 byoyomi 100",
        "position startpos moves 7g7f 3c3d\ngo ponder btime 0 wtime 0 byoyomi 100\nponderhit"}, 2},
      {"200 go/stop pairs", {"position startpos\ngo infinite", "stop\n" + pairs}, 201},
  };
  const EngineFolder folder;
  for (const Row& row : rows) {
    EngineSession session(folder.program());
    session.send(std::string(SMALL) + "\nisready");
    ASSERT_TRUE(session.wait_for("readyok", 20s));
    session.send(row.writes.front());
    ASSERT_TRUE(session.wait_for("info depth ", 20s)) << row.name;
    for (size_t i = 1; i < row.writes.size(); ++i) session.send(row.writes[i]);
    for (size_t i = 0; i < row.gos; ++i) ASSERT_TRUE(session.wait_for("bestmove", 20s)) << row.name << " " << i;
    // The answer to "isready" comes after every line the gos wrote: no "go" was answered twice.
    session.send("isready");
    ASSERT_TRUE(session.wait_for("readyok", 20s)) << row.name;
    EXPECT_EQ(count_of(session.out(), "bestmove"), row.gos) << row.name;
    EXPECT_EQ(session.finish(20s), 0) << row.name;
  }
}

TEST(SearchProgram, TheEndOfInputDuringAnInfiniteSearchEndsCleanly) {
  const EngineFolder folder;
  testing::RunOptions options;
  options.time_out = 20s;
  const EngineRun run = folder.run(std::string(SMALL) + "\nposition startpos\ngo infinite\n", options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace main_thread_test
}  // namespace
}  // namespace engine
