// The book tools driven through the program: the makebook frame, whole sub-commands with their console
// lines, and filter_quiet leaving the engine's position alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_test_support.hpp"
#include "engine_process.hpp"

namespace engine {
namespace {
namespace makebook_program_test {

using ::testing::HasSubstr;
using testing::book_text;
using testing::EngineFolder;
using testing::EngineRun;
using testing::sfen_of;

// One thread and a small table, so that each makebook's isready stays light.
const std::string MAKEBOOK_SETTINGS = "setoption name Threads value 1\nsetoption name USI_Hash value 16\n";

// Compared as a whole directly after "readyok\n", so a change to the program's usage text, even to
// one space, has to be made here too.
const std::string USAGE =
    "usage\n"
    "> makebook from_sfen book.sfen book.db moves 24\n"
    "> makebook think book.sfen book.db moves 16 depth 18\n"
    "> makebook merge book_src1.db book_src2.db book_merged.db\n"
    "> makebook sort book_src.db book_sorted.db\n"
    "> makebook convert_from_apery book_src.bin book_converted.db\n"
    "> makebook convert_to_apery book_src.db book.bin\n"
    "> makebook peta_shock book.db user_book1.db\n";

// Counts hits that do not overlap, since the search goes on behind the end of each one: "aa"
// occurs twice in "aaaa". `part` must not be empty, or the search would find the same place
// forever.
size_t occurrences_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(MakebookProgram, AnyOtherWordReadiesTheEngineAndPrintsTheUsage) {
  const EngineFolder folder;
  // No word, an unknown word, and a known word in the wrong case: "Merge" must not run as merge.
  const EngineRun run = folder.run(MAKEBOOK_SETTINGS + "makebook\nmakebook build_tree a b\nmakebook Merge a b c\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // The missing book is said at the first isready only.
  EXPECT_EQ(occurrences_of(run.out, folder.missing_book() + "readyok\n" + USAGE), 1u) << run.out;
  // One usage for each of the three commands, each after its own readyok.
  EXPECT_EQ(occurrences_of(run.out, "readyok\n" + USAGE), 3u) << run.out;
  EXPECT_EQ(occurrences_of(run.out, "build_tree"), 0u) << run.out;
}

TEST(MakebookProgram, FromSfenThenMergeThenPetaShock) {
  const EngineFolder folder;
  folder.write("games.sfen", "startpos moves 7g7f 3c3d 2g2f\n");
  // Shares only the start position with the games book, and there with another move, so that the
  // merge has to choose between two lists.
  folder.write("book/other.db", book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + sfen_of("startpos"),
                                           "2g2f none 30 10 1", "sfen " + sfen_of("startpos moves 2g2f"),
                                           "8c8d none -5 10 1"}));
  // Each command reads what an earlier one wrote, so their order matters. from_sfen and merge are
  // given paths with the folder in them, while peta_shock puts the book folder before its names
  // itself.
  const EngineRun run = folder.run(MAKEBOOK_SETTINGS +
                                   "makebook from_sfen games.sfen book/games.db\n"
                                   "makebook merge book/games.db book/other.db book/merged.db\n"
                                   "makebook peta_shock merged.db peta.db\n"
                                   "makebook peta_shock merged.db peta_fast.db fast\n"
                                   "quit\n");
  EXPECT_EQ(run.exit_code, 0);
  // The start position is the one in both books; each book adds one of its own, after 7g7f and
  // after 2g2f, hence 1 + 1.
  EXPECT_THAT(run.out, HasSubstr("readyok\nbook merge from book/games.db and book/other.db to book/merged.db\n"
                                 "info string read book file : book/games.db\n"
                                 "info string read book done. number of positions = 2\n"
                                 "info string read book file : book/other.db\n"
                                 "info string read book done. number of positions = 2\n"
                                 "merge....done\n"
                                 "same nodes = 1 , different nodes =  1 + 1\n"
                                 "write book/merged.db\n"));
  // The depth-32 list of the games book beats the other's depth-10 list at the start position.
  EXPECT_EQ(folder.read("book/merged.db"),
            book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + sfen_of("startpos moves 7g7f"), "3c3d 2g2f 0 32 1",
                       "sfen " + sfen_of("startpos moves 2g2f"), "8c8d none -5 10 1", "sfen " + sfen_of("startpos"),
                       "7g7f 3c3d 0 32 1"}));
  EXPECT_THAT(run.out, HasSubstr("readbook_path      : book/merged.db\nwritebook_path     : book/peta.db\n"));
  // The one converged move is 2g2f at the start position: it leads to a position of the book, but
  // the merged list there holds only 7g7f.
  EXPECT_THAT(run.out, HasSubstr("converged_moves    : 1\n\nMaking a peta-shock book has been completed.\n"));
  // 2g2f reaches a book position although the merged start position no longer lists it.
  const std::string peta = book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + sfen_of("startpos moves 7g7f"),
                                      "3c3d none 0 0", "sfen " + sfen_of("startpos moves 2g2f"), "8c8d none -5 0",
                                      "sfen " + sfen_of("startpos"), "2g2f none 5 1", "7g7f none 0 1"});
  // A move that leads out of the book keeps its value and gets depth 0, whatever depth the source
  // gave. A move to a book position takes that position's best value with the sign turned and one
  // ply more: 8c8d at -5, depth 0, makes 2g2f 5 at depth 1, which puts it ahead of 7g7f at 0.
  EXPECT_EQ(folder.read("book/peta.db"), peta);
  // fast keeps the SFEN texts in memory instead of a temporary file, which must not change the
  // book.
  EXPECT_EQ(folder.read("book/peta_fast.db"), peta);
}

TEST(MakebookProgram, FilterQuietLeavesTheEnginesPositionAlone) {
  const EngineFolder folder;
  // Differs from both the start position and the one in the input file, so the final check can
  // tell which of them the engine holds.
  const std::string sfen = "8k/9/7G1/9/9/9/9/9/K8 b G 3";
  PackedSfen packed;
  {
    testing::PositionLine line("startpos moves 7g7f 3c3d");
    line.pos.to_packed_sfen(packed);
  }
  // One record: the packed position, then eight more bytes, all zero.
  folder.write("in.bin", std::string(packed.data.begin(), packed.data.end()) + std::string(8, '\0'));
  const EngineRun run = folder.run("position sfen " + sfen + "\nfilter_quiet --in in.bin --out out.bin\nd\nquit\n");
  // A total of 1 shows that the record really was read, so the check below is not passed by a
  // filter that did nothing.
  EXPECT_THAT(run.out, HasSubstr("{\"total\":1,\"kept\":0,\"quiet_rate\":0}\n"));
  // d runs after the filter, so this is the engine's position at that time, not the one set
  // before.
  EXPECT_THAT(run.out, HasSubstr(sfen));
}

}  // namespace makebook_program_test
}  // namespace
}  // namespace engine
