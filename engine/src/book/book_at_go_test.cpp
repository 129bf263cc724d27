// The program's book: what "isready" prints for each book setting, and "go" answered from a tiny book
// without a search, at once or, pondering and infinite, only after "stop" (pondering, also "ponderhit");
// out of the book, "go" searches.
#include "book/book_at_go.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_process.hpp"

namespace engine {
namespace {
namespace book_at_go_test {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::EngineFolder;
using testing::EngineRun;
using testing::EngineSession;
using namespace std::chrono_literals;

// One thread and a small table keep the start-up short.
constexpr std::string_view BOOK_GO_SETTINGS = "setoption name Threads value 1\nsetoption name USI_Hash value 16\n";

// The output without the network's, the threads' and the table's lines, which the settings, the first or
// every "isready" add, and with the book answer's time (the milliseconds since "go", at least 1) written
// as "T".
std::string book_lines_of(const EngineRun& run) {
  std::istringstream in(run.out);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("info string loading eval file") || line.starts_with("info string NNUE") ||
        line.starts_with("info string USI_Hash :") || line.starts_with("info string Using ") || line.empty())
      continue;
    if (line.starts_with("info depth 0 ")) {
      const size_t time = line.find(" time ") + 6;
      line.replace(time, line.find(' ', time) - time, "T");
    }
    kept += line + "\n";
  }
  return kept;
}

// One program given the lines of each step once the output of the step before has shown its text, and
// then the end of the input; the search's answers come from its own thread, so a fixed order of lines
// needs each step to have been seen before the next is sent.
EngineRun run_in_steps(const EngineFolder& folder, const std::vector<std::pair<std::string, std::string>>& steps) {
  EngineSession session(folder.program());
  for (const auto& [lines, shown] : steps) {
    session.send(lines);
    EXPECT_TRUE(session.wait_for(shown, 60s)) << lines << "\n" << session.out();
    if (!shown.ends_with('\n')) {
      EXPECT_TRUE(session.wait_for("\n", 5s));
    }
  }
  EngineRun run;
  run.exit_code = session.finish(30s);
  run.out = session.out();
  run.err = session.err();
  return run;
}

// The start position with two moves, 7g7f three times as often as 2g2f, and the reply after 7g7f.
constexpr std::string_view TINY_BOOK =
    "#MIKAZENTA-DB2016 1.00\n"
    "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n"
    "7g7f 3c3d 30 20 3\n"
    "2g2f 8c8d 10 20 1\n"
    "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2\n"
    "3c3d none 0 20 1\n";

// Nine "isready"s load the network nine times: under the sanitizers on a loaded machine that outlasts the
// usual time-out, which is only there to end a hung run.
testing::RunOptions patient() {
  testing::RunOptions options;
  options.time_out = std::chrono::minutes(3);
  return options;
}

TEST(BookProgram, IsreadyReportsTheBookOfTheOptions) {
  const EngineFolder folder;
  folder.write("book/standard_book.db", TINY_BOOK);
  const std::string standard = folder.file("book/standard_book.db");
  const std::string apery = folder.file("book/book.bin");
  const std::string elsewhere = folder.file("elsewhere/user_book1.db");
  const EngineRun run = folder.run(
      std::string(BOOK_GO_SETTINGS) +
      "isready\n"
      "isready\n"  // unchanged settings: nothing is read again
      "setoption name BookOnTheFly value true\nisready\n"
      "setoption name IgnoreBookPly value true\nisready\n"
      "setoption name BookFile value no_book\nisready\n"
      "setoption name BookFile value book.bin\nisready\n"
      "setoption name BookOnTheFly value false\nsetoption name BookDir value elsewhere\n"
      "setoption name BookFile value user_book1.db\nisready\nisready\n"
      "setoption name IgnoreBookPly value false\nsetoption name BookDir value book\n"
      "setoption name BookFile value standard_book.db\nisready\nquit\n",
      patient());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(book_lines_of(run),
            "info string read book file : " + standard + "\n"
            "info string read book done. number of positions = 2\nreadyok\n"
            "readyok\n"
            "readyok\n"  // on the fly: the file is opened, not read
            "readyok\n"
            "readyok\n"  // no book: no message
            "info string could not open an apery book file. " + apery + "\n"
            "info string read book done. number of positions = 0\nreadyok\n"
            "info string read book file : " + elsewhere + "\n"
            "info string Error! : can't read file : " + elsewhere + "\nreadyok\n"
            // A missing book is tried again at each "isready", and said missing once.
            "readyok\n"
            "info string read book file : " + standard + "\n"
            "info string read book done. number of positions = 2\nreadyok\n");
}

TEST(BookProgram, GoPlaysTheBookMoveWithoutSearching) {
  const EngineFolder folder;
  folder.write("book/standard_book.db", TINY_BOOK);
  // BookEvalDiff 0 keeps only the best-valued move, so the draw has one candidate.
  const std::string settings = std::string(BOOK_GO_SETTINGS) +
                               "setoption name BookDepthLimit value 0\nsetoption name BookEvalDiff value 0\nisready\n";
  const std::string candidates =
      "info depth 20 multipv 1 score cp 30 nodes 0 nps 0 hashfull 0 time 0 pv 7g7f 3c3d (75.00%)\n"
      "info depth 20 multipv 2 score cp 10 nodes 0 nps 0 hashfull 0 time 0 pv 2g2f (25.00%)\n"
      "info string BookEvalDiff = 0 , BookEvalBlackLimit = 0 , 2 moves to 1 moves.\n";
  const std::string answer = "info depth 0 multipv 1 score cp 30 nodes 0 nps 0 hashfull 0 time T pv 7g7f 3c3d\n"
                             "bestmove 7g7f ponder 3c3d\n";
  const std::string ready = "info string read book file : " + folder.file("book/standard_book.db") +
                            "\ninfo string read book done. number of positions = 2\nreadyok\n";

  const EngineRun at_once = folder.run(settings + "position startpos\ngo btime 1000 wtime 1000\nquit\n");
  EXPECT_EQ(at_once.exit_code, 0);
  EXPECT_EQ(book_lines_of(at_once), ready + candidates + answer);

  // Pondering and infinite: the answer waits for "stop" (pondering, also for "ponderhit"), so the
  // option's line, asked for once the candidates are out, comes before it.
  for (const auto& [go, end] : {std::pair{"go ponder btime 1000 wtime 1000", "stop"},
                                std::pair{"go ponder btime 1000 wtime 1000", "ponderhit"},
                                std::pair{"go infinite", "stop"}}) {
    const EngineRun waiting = run_in_steps(folder, {{settings + "position startpos\n" + go, "1 moves.\n"},
                                                    {"getoption BookEvalDiff", "= 0\n"},
                                                    {end, "bestmove"}});
    EXPECT_EQ(waiting.exit_code, 0) << go << " " << end;
    EXPECT_EQ(book_lines_of(waiting), ready + candidates + "Options[BookEvalDiff]          = 0\n" + answer)
        << go << " " << end;
  }

  // Without a book move: the engine searches.
  const EngineRun out_of_book =
      run_in_steps(folder, {{settings + "position startpos moves 5g5f\ngo depth 1", "bestmove"}});
  EXPECT_EQ(out_of_book.exit_code, 0);
  const std::string searched = book_lines_of(out_of_book);
  EXPECT_THAT(searched, Not(HasSubstr("%)")));
  EXPECT_THAT(searched, HasSubstr("info depth 1 "));
  EXPECT_THAT(searched, ContainsRegex("\nbestmove [^ ]+( ponder [^ ]+)?\n$"));
}

}  // namespace book_at_go_test
}  // namespace
}  // namespace engine
