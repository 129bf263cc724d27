// The peta-shock builder on tiny books, and on random books from random games.
#include "book/peta_shock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book_test_support.hpp"
#include "movegen.hpp"
#include "temp_folder.hpp"
#include "zobrist.hpp"

namespace engine {
namespace {
namespace peta_shock_test {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::book_text;
using testing::sfen_of;
using testing::TempFolder;

// Drives the book builder end to end: each test writes a small input book into a temporary folder,
// calls make_book and compares the bytes of the output book and the console text with what is
// expected. Most tests go through the fixture's run, which gives every build a fresh builder and
// removes the previous output first, while book turns short position texts into full book lines.
// Inputs and expected outputs are written in the same notation and pass through the same helper,
// so a case reads as a before and after pair. The later tests replace hand-made books by generated
// ones, where the slow and fast modes check each other.
struct PetaRun {
  std::string console;
  std::string book;  // the output book; empty when none was written
};

// googletest constructs a new fixture for each test, so files left behind by one test are not seen
// by another; several runs inside one test do share the folder.
class PetaShockBuilder : public ::testing::Test {
 protected:
  // The file names are fixed and relative to the temporary folder. The switches are appended as
  // plain words after the two names, and the budget has to be set before make_book starts.
  PetaRun run(const std::string& input, const std::string& switches = "", uint64_t budget = 1'000'000) {
    folder.write("in.db", input);
    // Without this, a run that writes nothing would hand back the book of the run before it, and
    // the check for an empty book could not work.
    std::filesystem::remove(folder.file("out.db"));
    std::ostringstream console;
    PetaShock peta_shock(console);
    peta_shock.loop_budget = budget;
    std::istringstream line("in.db out.db " + switches);
    peta_shock.make_book(line, folder.path().string());
    return {console.str(), folder.read("out.db")};
  }
  // A book of position lines ("sfen ..." as they stand, or "startpos moves ..." texts) and move lines.
  static std::string book(const std::vector<std::string>& lines) {
    // The header line is added here for input and expected output alike, so cases list only
    // positions and moves.
    std::vector<std::string> text{"#MIKAZENTA-DB2016 1.00"};
    // Only texts that begin with "startpos" are converted; move lines, comments and ready "sfen"
    // lines go in unchanged.
    for (const std::string& l : lines)
      text.push_back(l.starts_with("startpos") ? "sfen " + sfen_of(l) : l);
    return book_text(text);
  }

  TempFolder folder;
};

TEST_F(PetaShockBuilder, TinyBooks) {
  // A perpetual check of four positions: Black's rook checks from 1c and 2c, White's king steps
  // between 1a and 2a.
  const std::string p0 = "sfen 8k/9/7R1/9/9/9/9/9/K8 b - 1";
  // The four positions list no moves of their own in the loop cases. The edges between them come
  // from the legal moves alone: 2c1c, 1a2a, 1c2c, and 2a1a back to the first position.
  const std::string rook_1c = "sfen 8k/9/8R/9/9/9/9/9/K8 w - 2";
  const std::string king_2a = "sfen 7k1/9/8R/9/9/9/9/9/K8 b - 3";
  const std::string rook_2c = "sfen 7k1/9/7R1/9/9/9/9/9/K8 w - 4";
  // The input and output lists hold lines for book(); the name only labels a failure.
  struct Case {
    std::string name;
    std::vector<std::string> input;
    std::string switches;
    std::vector<std::string> output;
  };
  // A child's value reaches its parent negated and one ply deeper: 3c3d at 50 0 turns the parent's
  // 7g7f into -50 1, whatever value was listed for it. In the tie case 2g2f has 50 0 and 7g7f has
  // 50 1, so 7g7f is written as 49; shrink still keeps it, because its propagated value equals the
  // best one, and drops 5g5f at 10. In the clamping case 99999 becomes 32000 and the second 7g7f
  // line, with 5, changes nothing.
  const Case cases[] = {
      {"one position, one move", {"startpos", "7g7f 3c3d 50 0 1"}, "", {"startpos", "7g7f none 50 0"}},
      {"a listed move into a book position takes that position's value",
       {"startpos", "7g7f none 999 0 1", "startpos moves 7g7f", "3c3d none 50 0 1"},
       "",
       {"startpos", "7g7f none -50 1", "startpos moves 7g7f", "3c3d none 50 0"}},
      {"a legal move into a book position joins the parent's moves",
       {"startpos", "2g2f none 10 0 1", "startpos moves 7g7f", "3c3d none 50 0 1"},
       "",
       {"startpos", "2g2f none 10 0", "7g7f none -50 1", "startpos moves 7g7f", "3c3d none 50 0"}},
      {"a position without moves out of it is lost for its side to move",
       {"startpos", "7g7f none 0 0 1", "startpos moves 7g7f"},
       "",
       {"startpos", "7g7f none 32767 9999", "startpos moves 7g7f"}},
      {"a plain repetition is a draw",
       {"sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1", "sfen 4k4/9/9/9/9/9/9/9/5K3 w - 2", "sfen 5k3/9/9/9/9/9/9/9/5K3 b - 3",
        "sfen 5k3/9/9/9/9/9/9/9/4K4 w - 4"},
       "",
       {"sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i4i none 0 9999", "sfen 4k4/9/9/9/9/9/9/9/5K3 w - 2",
        "5a4a none 0 9999", "sfen 5k3/9/9/9/9/9/9/9/5K3 b - 3", "4i5i none 0 9999", "sfen 5k3/9/9/9/9/9/9/9/4K4 w - 4",
        "4a5a none 0 9999"}},
      {"a perpetual check is lost for the side that gives it",
       {p0, rook_1c, king_2a, rook_2c},
       "",
       {p0, "2c1c none -32000 9997", rook_1c, "1a2a none 32000 9999", king_2a, "1c2c none -32000 9997", rook_2c,
        "2a1a none 32000 9999"}},
      {"a tie with a longer line is written one point lower; shrink drops the worse moves",
       {"startpos", "2g2f none 50 0 1", "5g5f none 10 0 1", "startpos moves 7g7f", "3c3d none -50 0 1"},
       "",
       {"startpos", "2g2f none 50 0", "7g7f none 49 1", "5g5f none 10 0", "startpos moves 7g7f", "3c3d none -50 0"}},
      {"with shrink",
       {"startpos", "2g2f none 50 0 1", "5g5f none 10 0 1", "startpos moves 7g7f", "3c3d none -50 0 1"},
       "shrink",
       {"startpos", "2g2f none 50 0", "7g7f none 49 1", "startpos moves 7g7f", "3c3d none -50 0"}},
      {"White to move keeps the input's orientation",
       {"startpos moves 7g7f", "8c8d none 30 0 1", "3c3d 2g2f 90 0 1", "startpos moves 7g7f 3c3d", "2g2f none 20 0 1"},
       "",
       {"startpos moves 7g7f", "8c8d none 30 0", "3c3d none -20 1", "startpos moves 7g7f 3c3d", "2g2f none 20 0"}},
      {"a position listed twice: both copies are written, moves into it see the later one",
       {"startpos", "7g7f none 0 0 1", "startpos moves 7g7f", "3c3d none 10 0 1", "startpos moves 7g7f",
        "8c8d none 40 0 1"},
       "",
       {"startpos", "7g7f none -40 1", "startpos moves 7g7f", "3c3d none 10 0", "startpos moves 7g7f",
        "8c8d none 40 0"}},
      {"values are clamped; repeated and unreadable moves count once or not at all; comments are skipped",
       {"startpos", "7g7f none 99999 0 1", "7g7f none 5 0 1", "// 2g2f none 0 0 1", "resign none 0 0 1",
        "x none 0 0 1", "# a comment"},
       "",
       {"startpos", "7g7f none 32000 0"}},
  };
  for (const Case& c : cases) {
    // Each case is built twice, the second time with the texts kept in memory, and both runs must
    // give the same book.
    for (const std::string& switches : {c.switches, c.switches + " fast"}) {
      const PetaRun r = run(book(c.input), switches);
      EXPECT_EQ(r.book, book(c.output)) << c.name << " / " << switches;
    }
  }
}

TEST_F(PetaShockBuilder, TheConsoleLines) {
  const std::string folder_path = folder.path().string();
  // The unknown word x is passed over and the second fast changes nothing: the configuration below
  // shows shrink 0 and fast 1.
  const PetaRun r = run(book({"startpos", "2g2f none 10 0 1", "startpos moves 7g7f", "3c3d none 50 0 1"}), "fast x fast");
  // The whole text is compared, so the order of the steps and the spacing are fixed too. The one
  // converged move is 7g7f, which the start position does not list although it reaches the second
  // position. There is no cycle, so both nodes count as constant.
  EXPECT_EQ(r.console,
            "WARNING! : HASH_KEY_BITS = 64 is too short.\n"
            "    Rebuild with a set HASH_KEY_BITS == 128 or 256.\n"
            "[ PetaShock makebook CONFIGURATION ]\n"
            "readbook_path      : " + folder_path + "/in.db\n" +
                "writebook_path     : " + folder_path + "/out.db\n" +
                "shrink             : 0\n"
                "fast               : 1\n"
                "Read a book DB      : \n"
                "Convergence Check   :\n"
                "Retrograde Analysis : Step I   -> delete nodes with zero out-degree.\n"
                "Retrograde Analysis : Step II  -> Extract perpetual check repetition loops.\n"
                "Retrograde Analysis : Step III -> Initialize the cycle nodes.\n"
                "Retrograde Analysis : Step IV  -> Propagate the eval to the parents of all nodes.\n"
                "Write to a book DB  : \n"
                "write " + folder_path + "/out.db\n" +
                "[ PetaShock Result ]\n"
                "write book nodes   : 2\n"
                "const_nodes        : 2\n"
                "non-const_nodes    : 0\n"
                "in-check nodes     : 0\n"
                "check-loops nodes1 : 0\n"
                "check-loops nodes2 : 0\n"
                "converged_moves    : 1\n"
                "\n"
                "Making a peta-shock book has been completed.\n");
  // fast keeps no temporary file.
  EXPECT_FALSE(std::filesystem::exists(folder.file("sfen_tmp.txt")));
}

TEST_F(PetaShockBuilder, TheHeaderLines) {
  // Written without book(), since each case brings its own first lines, including their line ends.
  const std::string body = "sfen " + sfen_of("startpos") + "\r\n7g7f none 5 0 1\r\n";
  struct Case {
    std::string first_lines;
    std::string expected;  // in the console
    bool warned;
  };
  // The count is picked out by its name among other fields, as in "#_SIZE:3,NOE:2,X:1:2", which
  // gives 2. With NOE directly after the # sign, nothing is printed.
  const Case cases[] = {
      {"#MIKAZENTA-DB2016 1.00\r\n# NOE:1000\r\n", "Number Of Elements : 1000\n", false},
      {"#MIKAZENTA-DB2016 1.00\r\n#_SIZE:3,NOE:2,X:1:2\r\n", "Number Of Elements : 2\n", false},
      {"#MIKAZENTA-DB2016 1.00\r\n#NOE:1000\r\n", "", false},
      {"#MIKAZENTA-DB2016 1.00\r\n#\r\n", "", false},
      {"#MIKAZENTA-DB2016 1.01\r\n", "WARNING : illegal Mikazenta Book header 2016\n", true},
      // The count of lines includes a skipped empty one: the first line is then no header line.
      {"\r\n# NOE:7\r\n", "Number Of Elements : 7\n", false},
  };
  for (const Case& c : cases) {
    const PetaRun r = run(c.first_lines + body);
    // The expected text is enclosed by the lines printed before and after it, so an empty
    // expectation demands that nothing at all is printed between them.
    EXPECT_THAT(r.console, HasSubstr("Read a book DB      : \n" + c.expected + "Convergence Check   :\n")) << c.first_lines;
    EXPECT_EQ(r.console.find("WARNING : illegal") != std::string::npos, c.warned) << c.first_lines;
    // The book is read all the same.
    EXPECT_THAT(r.book, HasSubstr("7g7f none 5 0\r\n")) << c.first_lines;
  }
}

// Calls make_book directly, because run always uses a readable input and a writable output path.
TEST_F(PetaShockBuilder, FilesThatCannotBeReadOrWritten) {
  const std::string folder_path = folder.path().string();
  {
    std::ostringstream console;
    PetaShock peta_shock(console);
    std::istringstream line("missing.db out.db");
    // The read error is expected outside the stream given to the builder, so it is captured
    // separately; the exact match shows that none of the builder's other lines are mixed into it.
    const std::string printed = testing::printed_by([&] { peta_shock.make_book(line, folder_path); });
    EXPECT_EQ(printed, "info string Error! : can't read file : " + folder_path + "/missing.db\n");
    EXPECT_THAT(console.str(), HasSubstr("write book nodes   : 0\n"));
    // A missing input does not stop the build: it goes on with zero nodes and writes a book that
    // holds only the header.
    EXPECT_EQ(folder.read("out.db"), "#MIKAZENTA-DB2016 1.00\r\n");
  }
  {
    std::ostringstream console;
    PetaShock peta_shock(console);
    folder.write("in.db", book({"startpos", "7g7f none 5 0 1"}));
    std::istringstream line("in.db no/such/folder/out.db");
    peta_shock.make_book(line, folder_path);
    // A write error, by contrast, goes to the builder's own stream, and the result section still
    // follows it.
    EXPECT_THAT(console.str(), HasSubstr("Write to a book DB  : \nError! : open file error , path = " + folder_path +
                                         "/no/such/folder/out.db\n[ PetaShock Result ]\n"));
  }
}

TEST_F(PetaShockBuilder, TheTemporaryFileIsTheOwnersAndNoLinkIsFollowed) {
  const std::string input = book({"startpos", "7g7f none 5 0 1"});
  const PetaRun r = run(input);
  struct stat st{};
  // lstat looks at the directory entry itself, so a link at this path would not be mistaken for
  // its target.
  ASSERT_EQ(::lstat(folder.file("sfen_tmp.txt").c_str(), &st), 0);
  // The mask leaves the permission bits only: read and write for the owner, nothing for group and
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The file outlives the run and holds the bare position text, without the "sfen " prefix of the
  // book line.
  EXPECT_EQ(folder.read("sfen_tmp.txt"), sfen_of("startpos") + "\r\n");

  // A link planted where the file goes is not written through.
  std::filesystem::remove(folder.file("sfen_tmp.txt"));
  folder.write("victim.txt", "precious");
  std::filesystem::create_symlink(folder.file("victim.txt"), folder.file("sfen_tmp.txt"));
  const PetaRun refused = run(input);
  EXPECT_THAT(refused.console, HasSubstr("Error! : can't create the temporary file : " + folder.file("sfen_tmp.txt")));
  // Both halves matter: the linked file keeps its content, and the build ends before it writes an
  // output book.
  EXPECT_EQ(folder.read("victim.txt"), "precious");
  EXPECT_EQ(refused.book, "");
}

TEST_F(PetaShockBuilder, ALoopNodeWhoseBudgetRunsOutKeepsItsValue) {
  const std::vector<std::string> loop = {"sfen 8k/9/7R1/9/9/9/9/9/K8 b - 1", "sfen 8k/9/8R/9/9/9/9/9/K8 w - 2",
                                         "sfen 7k1/9/8R/9/9/9/9/9/K8 b - 3", "sfen 7k1/9/7R1/9/9/9/9/9/K8 w - 4"};
  // The loop has four positions, so a budget of 2 cannot get round it from any of them and all
  // four nodes give up.
  const PetaRun r = run(book(loop), "", 2);
  EXPECT_THAT(r.console, HasSubstr("WARNING : the loop evaluation gave up on 4 nodes after visiting 2 positions "
                                   "each; they keep their earlier values.\n"));
  // The values of the cycle step: the side in check loses, the other wins, nothing resolved.
  EXPECT_EQ(r.book, book({loop[0], "2c1c none -32000 9997", loop[1], "1a2a none 32000 9999", loop[2],
                          "1c2c none -32000 9997", loop[3], "2a1a none 32000 9999"}));
  // The default budget is ample for the same loop, so the warning must not appear.
  EXPECT_THAT(run(book(loop)).console, ::testing::Not(HasSubstr("gave up")));

  // With a way out of the loop for the checking side, the whole evaluation finds it; a node that gave
  // up still holds the value of the cycle step.
  const std::vector<std::string> with_exit = {loop[0], "9i9h none 100 0 1", loop[1], loop[2], loop[3]};
  // White's 2a1a leads to that first position, where Black takes the 100 at depth 0, so the move
  // is worth -100 at depth 1.
  EXPECT_THAT(run(book(with_exit)).book, HasSubstr(loop[3] + "\r\n2a1a none -100 1\r\n"));
  EXPECT_THAT(run(book(with_exit), "", 2).book, HasSubstr(loop[3] + "\r\n2a1a none 32000 9999\r\n"));
}

// Random legal games from the start position; each position is a book position with probability 1/2,
// listing one random legal move that is not the game's move (so the game's move, when it reaches a book
// position, must be found through the child key) and sometimes the game's move too.
struct RandomBook {
  std::string text;
  // Book positions whose game move leads to another book position: (position line, the move's text).
  std::vector<std::pair<std::string, std::string>> linked;
};

// The same seed gives the same book, so a failure can be repeated from the seed in its message.
RandomBook random_book(uint64_t seed) {
  Xorshift64Star random(seed);
  RandomBook result;
  std::vector<std::string> lines{"#MIKAZENTA-DB2016 1.00"};
  for (int game = 0; game < 4; ++game) {
    Position pos;
    StateList states(1);
    (void)pos.set(START_SFEN, &states.back());
    // Declared inside the game loop, so that a link never joins the end of one game to the start
    // of the next.
    std::string previous_line, previous_move;
    for (int ply = 0; ply < 60; ++ply) {
      MoveList legal;
      legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
      // At least two legal moves are needed: with none the modulo below would divide by zero, and
      // with one the search for a different move would not end.
      if (legal.size() < 2) break;
      const Move played = legal.moves[random.next() % legal.size()];
      const bool in_book = random.next() % 2 == 0;
      if (in_book) {
        const std::string line = "sfen " + pos.sfen(pos.game_ply);
        lines.push_back(line);
        Move other = played;
        while (other == played) other = legal.moves[random.next() % legal.size()];
        // The values run from -200 (remainder 0) to 199 (remainder 399).
        lines.push_back(to_usi_string(other) + " none " + std::to_string(static_cast<int>(random.next() % 400) - 200) +
                        " 0 1");
        // In about a quarter of the book positions the played move is listed as well, with a value
        // that has to give way to the child's when the move reaches a book position.
        if (random.next() % 4 == 0) lines.push_back(to_usi_string(played) + " none 7 0 1");
        // previous_line is set only if the position one ply earlier went into the book, so the
        // stored move leads straight from there to this one. The pair must be recorded before the
        // two variables are overwritten.
        if (!previous_line.empty()) result.linked.emplace_back(previous_line, previous_move);
        previous_line = line;
        previous_move = to_usi_string(played);
      } else {
        // A position left out of the book breaks the chain; the next book position has no book
        // parent in this game.
        previous_line.clear();
      }
      pos.do_move(played, states.emplace_back(), pos.gives_check(played));
    }
  }
  result.text = book_text(lines);
  return result;
}

TEST_F(PetaShockBuilder, FastAndSlowAgreeOnRandomBooksAndFindEveryMoveIntoTheBook) {
  size_t links = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const RandomBook random = random_book(seed);
    links += random.linked.size();
    const PetaRun slow = run(random.text);
    const PetaRun fast = run(random.text, "fast");
    EXPECT_EQ(slow.book, fast.book) << seed;
    // With shrink only the two modes are compared. The linked moves are not looked up, as shrink
    // may drop them for being worse.
    EXPECT_EQ(run(random.text, "shrink").book, run(random.text, "shrink fast").book) << seed;
    for (const auto& [line, move] : random.linked) {
      // The line end is part of the search text, so ply 1 does not match the beginning of ply 12.
      // A position line that several games share is found at its first copy.
      const size_t at = slow.book.find(line + "\r\n");
      ASSERT_NE(at, std::string::npos) << seed << " " << line;
      // The block ends at the next position line. For the last position find returns npos, and
      // substr then takes the rest of the text.
      const size_t next = slow.book.find("sfen ", at + line.size());
      // The line break before the move and the " none " after it make the match cover a whole
      // move, so 7g7f is not found inside 7g7f+.
      EXPECT_NE(slow.book.substr(at, next - at).find("\r\n" + move + " none "), std::string::npos)
          << seed << " " << line << " " << move;
    }
  }
  // Guards against a test that passes because there was nothing to look up: 48 games of up to 60
  // plies should give far more than 50 links.
  EXPECT_GT(links, 50u);
}

// More move lines at one position than an edge array holds: the repeats count once, the program goes on
// and the positions after it are built as usual.
TEST_F(PetaShockBuilder, FortyThousandMoveLinesAtOnePositionAreRead) {
  std::vector<std::string> input{"startpos"};
  // Two lines in each round make 40000, above the 32768 elements an edge array can hold, though
  // only two different moves occur.
  for (int i = 0; i < 20000; ++i) {
    input.emplace_back("2g2f none 10 0 1");
    input.emplace_back("7g7f none 0 0 1");
  }
  // The position after 2g2f is in the book with 5, so 2g2f goes from its listed 10 to -5 1 and
  // falls behind 7g7f at 0. This also shows that lines after the flood are still read.
  input.emplace_back("startpos moves 2g2f");
  input.emplace_back("8c8d none 5 0 1");
  for (const std::string switches : {"", "fast"}) {
    const PetaRun r = run(book(input), switches);
    EXPECT_EQ(r.book, book({"startpos", "7g7f none 0 0", "2g2f none -5 1", "startpos moves 2g2f", "8c8d none 5 0"}))
        << switches;
    EXPECT_THAT(r.console, Not(HasSubstr("Error!"))) << switches;
  }
}

}  // namespace peta_shock_test
}  // namespace
}  // namespace engine
