// Books from game lines: "makebook from_sfen" and "makebook think", run in the test's process.
#include "book/makebook_from_sfen.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book_test_support.hpp"
#include "temp_folder.hpp"

namespace engine {
namespace {
namespace makebook_from_sfen_test {

using ::testing::HasSubstr;
using testing::book_text;
using testing::BookOptions;
using testing::printed_by;
using testing::sfen_of;
using testing::TempFolder;

// Each test writes game files into a temporary folder, runs makebook_from_sfen inside the test's
// process, and compares both the console text and the exact text of the book left on disk. gtest
// builds a new fixture for every test, so files do not pass from one test to the next. Within one
// test they stay from run to run, which is why a test that needs a known book writes it again
// first.
class BookFromGameLines : public ::testing::Test {
 protected:
  // The arguments start at the first file name (or bw), because the words "makebook from_sfen" or
  // "makebook think" are not part of the stream; `think` picks between the two commands.
  std::string run(const std::string& arguments, bool think = false) {
    std::istringstream line(arguments);
    return printed_by([&] { makebook_from_sfen(options.options, line, think); });
  }
  std::string file(std::string_view name) const { return folder.file(std::string(name)); }
  // The book written, without its header line.
  std::string book() const {
    // A text without the header comes back with "no book: " in front. A failed comparison then
    // shows what the file holds, and a test can expect "no book: old" to prove that the old file
    // was left alone. The header includes its \r\n, so another line ending counts as no book.
    const std::string text = folder.read("book.db");
    const std::string header = "#MIKAZENTA-DB2016 1.00\r\n";
    return text.starts_with(header) ? text.substr(header.size()) : "no book: " + text;
  }

  TempFolder folder;
  BookOptions options;
};

TEST_F(BookFromGameLines, EachPositionTakesTheMovePlayedAndTheReplyAsPonder) {
  const std::string after_7g7f = sfen_of("startpos moves 7g7f");
  const std::string start = sfen_of("startpos");
  // `settings` is appended after the book's name. An empty `book` means that the run must write
  // nothing and must say so.
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string settings;
    std::string book;
  };
  // Three moves give two positions because the last move has no reply: 2g2f serves only as the
  // ponder of 3c3d. The expected positions stand in the order of their SFEN texts, not in the
  // order of play: the row 2P6 after 7g7f sorts before the 9 of the start position.
  const Case cases[] = {
      {"three moves add two positions", {"startpos moves 7g7f 3c3d 2g2f"}, "",
       book_text({"sfen " + after_7g7f, "3c3d 2g2f 0 32 1", "sfen " + start, "7g7f 3c3d 0 32 1"})},
      {"the same game twice counts twice", {"startpos moves 7g7f 3c3d 2g2f", "startpos moves 7g7f 3c3d 2g2f"}, "",
       book_text({"sfen " + after_7g7f, "3c3d 2g2f 0 32 2", "sfen " + start, "7g7f 3c3d 0 32 2"})},
      {"a bare move list starts from the start position", {"7g7f 3c3d"}, "",
       book_text({"sfen " + start, "7g7f 3c3d 0 32 1"})},
      {"a resign ends the line; the move before it has no reply", {"startpos moves 7g7f 3c3d resign"}, "",
       book_text({"sfen " + start, "7g7f 3c3d 0 32 1"})},
      {"moves 1 replays two moves", {"startpos moves 7g7f 3c3d 2g2f 8c8d"}, "moves 1",
       book_text({"sfen " + start, "7g7f 3c3d 0 32 1"})},
      {"moves 0 replays one move and adds nothing", {"startpos moves 7g7f 3c3d 2g2f"}, "moves 0", ""},
      {"a line from an sfen header", {"sfen " + after_7g7f + " moves 3c3d 2g2f"}, "",
       book_text({"sfen " + after_7g7f, "3c3d 2g2f 0 32 1"})},
      {"a line that starts with position stops at that word", {"position startpos moves 7g7f 3c3d"}, "", ""},
      {"an sfen the reader refuses adds nothing", {"sfen 9/9/9 b - 1 moves 7g7f 3c3d"}, "", ""},
      {"an illegal move keeps the positions before it", {"startpos moves 7g7f 3c3d 2g2f 7g7f"}, "",
       book_text({"sfen " + after_7g7f, "3c3d 2g2f 0 32 1", "sfen " + start, "7g7f 3c3d 0 32 1"})},
  };
  for (const Case& c : cases) {
    folder.write("games.sfen", book_text(c.lines, "\n"));
    // Written anew for each case, so that a book left by the case before cannot pass for this
    // one's result.
    folder.write("book.db", "old");
    const std::string printed = run(file("games.sfen") + " " + file("book.db") + " " + c.settings);
    // A run that added nothing leaves the book as it was.
    EXPECT_EQ(book(), c.book.empty() ? "no book: old" : c.book) << c.name;
    if (c.book.empty()) {
      EXPECT_THAT(printed, HasSubstr("Error! : no position was read from the sfen files : nothing is written.\n"))
          << c.name;
    }
  }
}

TEST_F(BookFromGameLines, TheConsoleLines) {
  // Four lines, one of them empty. The first is a good game, so there is still a book to write
  // after the two errors. The third stops at its second move, and the last has a word where a move
  // should be.
  folder.write("games.sfen", "startpos moves 7g7f 3c3d\n\n7g7f 9a8a\nposition startpos\n");
  const std::string games = file("games.sfen"), book_file = file("book.db");
  // The empty line is not counted: "position startpos" is line 3.
  EXPECT_EQ(run(games + " " + book_file),
            "makebook think..\n"
            "sfen_file_name        = " + games + "\n" +
                "book_name             = " + book_file + "\n" +
                "read sfen moves 16\n"
                "..done\n"
                "parse...info string Error! : Illegal Input Move : 9a8a\n"
                "illegal move : line = 2 , 7g7f 9a8a , move = 9a8a\n"
                "info string Error! : Illegal Input Move : position\n"
                "illegal move : line = 3 , position startpos , move = position\n"
                "done.\n"
                "write " + book_file + "\n");
}

TEST_F(BookFromGameLines, TwoFilesAddOnlyTheirOwnSidesPositionsAndNumberOnwards) {
  // Both files hold the same game, so a run that ignored the sides would count its positions
  // twice. Black's file gives the positions after zero and two moves, White's the one after one
  // move, each with count 1.
  folder.write("black.sfen", "startpos moves 7g7f 3c3d 2g2f 8c8d\n");
  folder.write("white.sfen", "startpos moves 7g7f 3c3d 2g2f 8c8d\nstartpos moves 1a1b\n");
  const std::string printed =
      run("bw " + file("black.sfen") + " " + file("white.sfen") + " " + file("book.db"));
  EXPECT_THAT(printed, HasSubstr("sfen_file_name[BLACK] = " + file("black.sfen") + "\nsfen_file_name[WHITE] = " +
                                 file("white.sfen") + "\n"));
  EXPECT_THAT(printed, HasSubstr("illegal move : line = 3 , startpos moves 1a1b , move = 1a1b\n"));
  // The last position replayed has no reply and is not added.
  EXPECT_EQ(book(), book_text({"sfen " + sfen_of("startpos moves 7g7f 3c3d"), "2g2f 8c8d 0 32 1",
                               "sfen " + sfen_of("startpos moves 7g7f"), "3c3d 2g2f 0 32 1",
                               "sfen " + sfen_of("startpos"), "7g7f 3c3d 0 32 1"}));

  // "no_file" skips a side.
  (void)run("bw no_file " + file("white.sfen") + " " + file("book.db"));
  // White's file alone leaves out the start position, where Black is to move.
  EXPECT_EQ(book(), book_text({"sfen " + sfen_of("startpos moves 7g7f"), "3c3d 2g2f 0 32 1"}));
}

TEST_F(BookFromGameLines, SettingsOfThinkAloneAreRefusedByFromSfen) {
  folder.write("games.sfen", "startpos moves 7g7f 3c3d\n");
  folder.write("book.db", "old");
  // The first three are settings that think accepts. "Moves 3" checks that the words are
  // case-sensitive, and "x" is a word neither command knows.
  for (const std::string word : {"startmoves 3", "cluster 1 2", "book_save_interval 5", "Moves 3", "x"}) {
    const std::string token = word.substr(0, word.find(' '));
    // The whole output is compared, so the refusal must come before the first line of the normal
    // run is printed.
    EXPECT_EQ(run(file("games.sfen") + " " + file("book.db") + " " + word), "Error! : Illigal token = " + token + "\n");
    EXPECT_EQ(folder.read("book.db"), "old") << word;
  }
}

TEST_F(BookFromGameLines, ThinkEchoesItsSettingsAndWritesTheBookBackAsRead) {
  folder.write("games.sfen", "startpos moves 7g7f 3c3d 2g2f\n");
  // The lower value stands first here on purpose: the book written back lists 7g7f with 9 before
  // 2g2f with 5. So "as read" covers the entries, not their order.
  folder.write("book.db", book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + sfen_of("startpos"), "2g2f none 5 10 3",
                                     "7g7f none 9 10 3"}));
  const std::string games = file("games.sfen"), book_file = file("book.db");
  // Only startmoves is given, so the upper end of "from 3 to 16" is the default of moves.
  EXPECT_EQ(run(games + " " + book_file + " startmoves 3 depth 8 nodes 100 cluster 2 4 book_save_interval 60", true),
            "makebook think..\n"
            "sfen_file_name        = " + games + "\n" +
                "book_name             = " + book_file + "\n" +
                "read sfen moves from 3 to 16\n"
                " depth = 8\n"
                " nodes = 100\n"
                " cluster = 2/4\n"
                " book_save_interval = 60\n"
                "..done\n"
                "read book..\n"
                "info string read book file : " + book_file + "\n" +
                "info string read book done. number of positions = 1\n"
                "..done\n"
                "parse...done.\n"
                "write " + book_file + "\n");
  // The game also plays 7g7f from this position, yet the counts stay at 3 and no position is
  // added: think does not count the games' moves as from_sfen does.
  EXPECT_EQ(book(), book_text({"sfen " + sfen_of("startpos"), "7g7f none 9 10 3", "2g2f none 5 10 3"}));

  // Without a book think starts a new one; moves 0 replays nothing, so the illegal move goes unseen, and
  // a book of nothing is not written.
  folder.write("games.sfen", "startpos moves 1a1b\n");
  const std::string printed = run(games + " " + file("new.db") + " moves 0", true);
  EXPECT_THAT(printed, HasSubstr("read book..\n"));
  EXPECT_THAT(printed, HasSubstr("..failed but , create new file.\nparse...done.\n"
                                 "Error! : no position was read from the sfen files : nothing is written.\n"));
  EXPECT_FALSE(std::filesystem::exists(file("new.db")));

  // A book that is there but does not read as a text book is never replaced.
  folder.write("book.bin", std::string("\x01\x02\x00\x00", 4));
  EXPECT_THAT(run(games + " " + file("book.bin"), true), HasSubstr("Error! : the book is not written.\n"));
  // The length is passed because the text contains zero bytes; without it the string would end
  // after the second byte.
  EXPECT_EQ(folder.read("book.bin"), std::string("\x01\x02\x00\x00", 4));
}

TEST_F(BookFromGameLines, AnUnreadableGameFileIsAnErrorAndTheBookStays) {
  folder.write("book.db", "old");
  folder.write("white.sfen", "startpos moves 7g7f 3c3d\n");
  const std::string missing = file("missing.sfen");
  EXPECT_THAT(run(missing + " " + file("book.db")),
              HasSubstr("Error! : can't read file : " + missing + "\nError! : the book is not written.\n"));
  // One missing file is enough to stop the run, although White's file is there and readable.
  EXPECT_THAT(run("bw " + missing + " " + file("white.sfen") + " " + file("book.db")),
              HasSubstr("Error! : can't read file : " + missing + "\nError! : the book is not written.\n"));
  EXPECT_THAT(run(missing + " " + file("book.db"), true), HasSubstr("Error! : the book is not written.\n"));
  EXPECT_EQ(folder.read("book.db"), "old");
}

TEST_F(BookFromGameLines, ProgressDotsAndLongLines) {
  // A dot for lines 0, 1000 and 2000.
  std::vector<std::string> lines(2500, "startpos moves 7g7f");
  folder.write("games.sfen", book_text(lines, "\n"));
  // The fixed text is "parse.." and three progress dots follow, which makes five. A file of fewer
  // than 1001 lines shows three in all, as in the other tests.
  EXPECT_THAT(run(file("games.sfen") + " " + file("book.db")), HasSubstr("\nparse.....done.\n"));

  // A line longer than the state records of one line: the replay stops at their end.
  std::string shuffle = "startpos moves";
  // Both kings step out and back, so every four moves lead to the start position again: 300 rounds
  // make 1200 moves but only four different positions. The ponder of 4b5a is 5i4h, the first move
  // of the next round.
  for (int i = 0; i < 300; ++i) shuffle += " 5i4h 5a4b 4h5i 4b5a";
  folder.write("games.sfen", shuffle + "\n");
  (void)run(file("games.sfen") + " " + file("book.db") + " moves 5000");
  // Only the smallest ply of each position is written.
  EXPECT_EQ(book(), book_text({"sfen " + sfen_of("startpos moves 5i4h 5a4b"), "4h5i 4b5a 0 32 1",
                               "sfen " + sfen_of("startpos moves 5i4h 5a4b 4h5i"), "4b5a 5i4h 0 32 1",
                               "sfen " + sfen_of("startpos moves 5i4h"), "5a4b 4h5i 0 32 1",
                               "sfen " + sfen_of("startpos"), "5i4h 5a4b 0 32 1"}));
}

}  // namespace makebook_from_sfen_test
}  // namespace
}  // namespace engine
