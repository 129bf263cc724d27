// The makebook sub-commands merge, sort and the two Apery conversions, run in the test's process.
#include "command_loop/makebook_command.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "book/apery_convert.hpp"
#include "book_test_support.hpp"
#include "temp_folder.hpp"

namespace engine {
namespace {
namespace makebook_command_test {

using ::testing::HasSubstr;
using testing::apery_entry;
using testing::book_text;
using testing::BookOptions;
using testing::printed_by;
using testing::sfen_of;
using testing::TempFolder;

// Ends in a slash so that file names can be appended directly.
const std::string TESTDATA = std::string(TAVUM_SOURCE_DIR) + "/engine/src/book/testdata/";

// Uses the same key function as the program, so the entries built here are found by the converter.
// The tests thus check how keys are used, not their values.
uint64_t apery_key_of(std::string_view position_text) {
  const testing::PositionLine line(position_text);
  return AperyBook::key(line.pos).value();
}

uint16_t apery_move(std::string_view text) {
  return move16_to_apery_move(testing::move16(text));
}

// Binary mode keeps the "\r\n" line ends of the books, which the byte for byte comparisons depend
// on.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// GoogleTest builds a new fixture for each test, so files and option changes never carry over from
// one test to another.
class Makebook : public ::testing::Test {
 protected:
  // Runs "makebook <command>" without the isready of the whole command; what it printed.
  std::string run(const std::string& command) {
    std::istringstream line(command);
    std::string word;
    // Takes the sub-command's name off the stream first, as makebook_command does, so that the
    // stream stands at the arguments.
    line >> word;
    bool handled = false;
    std::string printed = printed_by([&] { handled = makebook_subcommand(options.options, line, word); });
    // Catches a mistyped sub-command in a test, which would otherwise show up only as missing
    // output.
    EXPECT_TRUE(handled) << command;
    return printed;
  }
  // The full path of a file in the test's folder. It goes into a command that is split at
  // whitespace, so it must not contain any.
  std::string file(std::string_view name) const { return folder.file(std::string(name)); }

  TempFolder folder;
  BookOptions options;
};

TEST_F(Makebook, OnlyTheSixWordsAreSubCommands) {
  // "Merge" shows that case matters and "sorted" that the whole word must match. "peta_shock" is a
  // valid makebook word, but makebook_command handles it, so it is refused here.
  for (const std::string word : {"", "Merge", "build_tree", "peta_shock", "sorted"}) {
    std::istringstream line("a b c");
    EXPECT_FALSE(makebook_subcommand(options.options, line, word)) << word;
    // Nothing more was read.
    std::string next;
    // The first argument must still be there, because makebook_command hands the same stream to
    // peta_shock after a refusal.
    line >> next;
    EXPECT_EQ(next, "a") << word;
  }
}

TEST_F(Makebook, MergeKeepsOneWholeListPerPositionByDepthThenLength) {
  const std::string first = TESTDATA + "merge_first.db", second = TESTDATA + "merge_second.db";
  const std::string merged = file("merged.db");
  // The counts must add up: 5 shared + 3 = 8 positions in the first book and 5 + 2 = 7 in the
  // second, which makes 10 in the merged one. The four dots are "merge.." followed by "..done".
  EXPECT_EQ(run("merge " + first + " " + second + " " + merged),
            "book merge from " + first + " and " + second + " to " + merged + "\n" +
                "info string read book file : " + first + "\n" +
                "info string read book done. number of positions = 8\n"
                "info string read book file : " + second + "\n" +
                "info string read book done. number of positions = 7\n"
                "merge....done\n"
                "same nodes = 5 , different nodes =  3 + 2\n"
                "write " + merged + "\n");
  EXPECT_EQ(folder.read("merged.db"), read_file(TESTDATA + "merge_expected.db"));
}

TEST_F(Makebook, MergeWritesNothingWithoutItsThreeBooks) {
  // Known content in the destination, so that any write to it shows.
  folder.write("merged.db", "keep");
  const std::string first = TESTDATA + "merge_first.db";
  // Only two names, so the third is empty. The exact comparison shows that the command stops
  // before its announcing line and before reading a source.
  EXPECT_EQ(run("merge " + first + " " + TESTDATA + "merge_second.db"), "Error! book name is empty.\n");
  const std::string missing = file("missing.db");
  // Here the first source is readable and the second is not, which must stop the command before
  // the merge begins.
  const std::string printed = run("merge " + first + " " + missing + " " + file("merged.db"));
  EXPECT_THAT(printed, HasSubstr("info string Error! : can't read file : " + missing + "\n"));
  EXPECT_THAT(printed, ::testing::Not(HasSubstr("merge..")));
  EXPECT_EQ(folder.read("merged.db"), "keep");
}

TEST_F(Makebook, SortRewritesInTheWritersOrderAndNeverWritesAnUnreadSource) {
  const std::string source = TESTDATA + "sort_source.db";
  EXPECT_EQ(run("sort " + source + " " + file("sorted.db")),
            "book sort from " + source + " , write to " + file("sorted.db") + "\n" +
                "info string read book file : " + source + "\n" +
                "info string read book done. number of positions = 3\n"
                "write " + file("sorted.db") + "\n");
  EXPECT_EQ(folder.read("sorted.db"), read_file(TESTDATA + "sort_expected.db"));

  // An unreadable source would have written an empty book over the destination.
  const std::string missing = file("missing.db");
  // The destination now holds the sorted book of the first run, so the failed run has something to
  // spoil.
  EXPECT_EQ(run("sort " + missing + " " + file("sorted.db")),
            "book sort from " + missing + " , write to " + file("sorted.db") + "\n" +
                "info string read book file : " + missing + "\n" +
                "info string Error! : can't read file : " + missing + "\n");
  EXPECT_EQ(folder.read("sorted.db"), read_file(TESTDATA + "sort_expected.db"));
}

// A book reachable from the start position: the start position, the position after 7g7f, and one found
// two plies behind a position that is not in the book (5g5f 5c5d).
const std::vector<std::string> REACHABLE_BOOK = {
    "#MIKAZENTA-DB2016 1.00",
    "sfen " + sfen_of("startpos"),
    "7g7f none 10 0 3",
    "2g2f none 5 0 1",
    "5g5f none 0 0 1",
    "sfen " + sfen_of("startpos moves 7g7f"),
    "3c3d none -4 0 2",
    "sfen " + sfen_of("startpos moves 5g5f 5c5d"),
    "2g2f none 7 0 1",
};

TEST_F(Makebook, TextToAperyAndBackKeepsTheBookAndFindsThePonderMoves) {
  // The source keeps its plies in both rounds; only the option changes, and with it the keys of
  // the book that comes back.
  for (const bool ignore_ply : {false, true}) {
    SCOPED_TRACE(ignore_ply);
    options["IgnoreBookPly"] = ignore_ply ? "true" : "false";
    folder.write("source.db", book_text(REACHABLE_BOOK));
    const std::string source = file("source.db"), bin = file("book_out.bin"), back = file("back.db");
    EXPECT_EQ(run("convert_to_apery " + source + " " + bin),
              "convert book from " + source + " , write apery book to " + bin + "\n" +
                  "info string read book file : " + source + "\n" +
                  "info string read book done. number of positions = 3\n"
                  "\nwrite " + bin + "\ndone!\n");
    // The file has one entry for each move, not for each position: 3 + 1 + 1 = 5.
    EXPECT_EQ(folder.read("book_out.bin").size(), 5 * APERY_ENTRY_BYTES);

    const std::string printed = run("convert_from_apery " + bin + " " + back);
    // The size counts positions, so the 5 entries are reported as 3.
    EXPECT_THAT(printed, HasSubstr("convert apery book from " + bin + " , write to " + back + "\n" +
                                   "size of apery book = 3\n# seen positions = "));
    EXPECT_THAT(printed, HasSubstr(", size of converted book = 3, # hash collisions detected = 0\nwrite " + back + "\n"));
    // The reply the book holds after a move is its ponder; the format keeps no depth, so 256. Keys
    // without the ply come back with the ply 0.
    const auto key = [&](std::string_view text) {
      // The ply is the last field of the text, so cutting at the last space and adding " 0" turns
      // "... b - 1" into "... b - 0".
      const std::string sfen = sfen_of(text);
      return "sfen " + (ignore_ply ? sfen.substr(0, sfen.rfind(' ')) + " 0" : sfen);
    };
    // Positions come in the order of their text: the third rank "pppp1pppp" sorts before
    // "ppppppppp", and "2P6" before the "9" of the start position. Only 7g7f gets a ponder move,
    // 3c3d, since the positions after 2g2f and after 5g5f are not in the book.
    EXPECT_EQ(folder.read("back.db"),
              book_text({"#MIKAZENTA-DB2016 1.00",
                         key("startpos moves 5g5f 5c5d"),
                         "2g2f none 7 256 1",
                         key("startpos moves 7g7f"),
                         "3c3d none -4 256 2",
                         key("startpos"),
                         "7g7f 3c3d 10 256 3",
                         "2g2f none 5 256 1",
                         "5g5f none 0 256 1"}));
  }
}

TEST_F(Makebook, TheWalkCountsEveryPositionItMarksSeen) {
  // The start position and its 30 children, each visited with depth 1.
  folder.write("start.bin", apery_entry(apery_key_of("startpos"), apery_move("7g7f"), 1, 0));
  // The file holds a single entry, so 31 seen against a converted size of 1 shows that the count
  // is of positions visited, not of positions found.
  const std::string printed = run("convert_from_apery " + file("start.bin") + " " + file("start.db"));
  EXPECT_THAT(printed, HasSubstr("\n# seen positions = 31, size of converted book = 1, # hash collisions detected = 0\n"));
}

TEST_F(Makebook, AperyEntriesBecomeBookMoves) {
  // All entries below carry this one key, so each case is about the moves stored for a single
  // position.
  const uint64_t start = apery_key_of("startpos");
  struct Case {
    std::string name;
    std::string entries;
    std::string start_lines;  // the converted start position's move lines; empty: not in the book
    std::string collisions;
  };
  // In the first case the counts give 2 + 5 = 7 and the value 30 replaces 10. In the second the
  // valid 7g7f is lost together with 5e5d, because one impossible move rejects the whole position.
  // 0x4000 is the promotion bit; origin 88 is one past 87, the origin of a gold drop, and 40 is
  // the square 5e.
  const Case cases[] = {
      {"the same move twice: the later fields, the counts added",
       apery_entry(start, apery_move("7g7f"), 2, 10) + apery_entry(start, apery_move("7g7f"), 5, 30),
       "7g7f none 30 256 7\r\n", "0"},
      {"a move that is no move of the position: a collision, nothing kept",
       apery_entry(start, apery_move("7g7f"), 2, 10) + apery_entry(start, apery_move("5e5d"), 1, 0), "", "1"},
      {"a drop of a piece not in hand", apery_entry(start, apery_move("G*5e"), 1, 0), "", "1"},
      {"a promotion of a gold", apery_entry(start, apery_move("6i5h") | 0x4000, 1, 0), "", "1"},
      {"an origin past the drops", apery_entry(start, static_cast<uint16_t>((88 << 7) | 40), 1, 0), "", "1"},
  };
  for (const Case& c : cases) {
    folder.write("in.bin", c.entries);
    // Old content in place of a missing file, so that a case which keeps nothing can prove that it
    // wrote nothing.
    folder.write("out.db", "old");
    const std::string printed = run("convert_from_apery " + file("in.bin") + " " + file("out.db"));
    // The line end belongs to the match: without it an expected "1" would also accept 10 or 12.
    EXPECT_THAT(printed, HasSubstr("# hash collisions detected = " + c.collisions + "\n")) << c.name;
    // A walk that kept nothing writes nothing.
    const std::string expected =
        c.start_lines.empty() ? "old" : book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + sfen_of("startpos")}) + c.start_lines;
    EXPECT_EQ(folder.read("out.db"), expected) << c.name;
  }
}

TEST_F(Makebook, TheAperyWriterClampsCountsAndWritesDropOrigins) {
  // Two kings and a gold in hand: the smallest setting in which the drop G*5e is possible.
  const std::string gold_in_hand = "sfen 4k4/9/9/9/9/9/9/9/4K4 b G 1";
  // The count 70000 does not fit the 16 bits of the entry's field, so the writer has to bring it
  // down to 65535.
  folder.write("source.db", book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + sfen_of(gold_in_hand),
                                       "G*5e none -20 0 70000"}));
  (void)run("convert_to_apery " + file("source.db") + " " + file("out.bin"));
  // The move is 87 * 128 + 40 = 11176: the drop origin above bit 7, the square 5e below it. The
  // value -20 must keep its sign.
  EXPECT_EQ(folder.read("out.bin"), apery_entry(apery_key_of(gold_in_hand), static_cast<uint16_t>((87 << 7) | 40),
                                                65535, -20));
  // Origin 87, bit 14 clear.
  EXPECT_EQ(apery_move("G*5e") >> 7, 87);
}

// A source that reads nothing, or not as the tool's kind of book, never replaces the destination: an
// error line, and every file stays byte for byte as it was.
TEST_F(Makebook, ToolsNeverWriteFromASourceThatReadNothing) {
  // A valid book as the destination's content: the rows must leave a file that is worth keeping
  // untouched.
  const std::string good = read_file(TESTDATA + "sort_expected.db");
  folder.write("book.bin", apery_entry(apery_key_of("startpos"), apery_move("7g7f"), 1, 0));
  std::string noise;
  // A fixed formula gives the same bytes on every run. As 7919 is odd, each stretch of 256 bytes
  // holds every byte value once, starting 13, 252, 235.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
  folder.write("random.db", noise);
  // The header line alone: a text book that reads without error and has no position.
  folder.write("empty.db", book_text({"#MIKAZENTA-DB2016 1.00"}));
  folder.write("two.sfen", "startpos moves 7g7f 3c3d\nstartpos moves 2g2f 8c8d\n");
  // A folder with a book's name, to show that the name's ending does not decide.
  std::filesystem::create_directory(file("dir.db"));
  const std::string source = TESTDATA + "sort_source.db";
  struct Row {
    std::string command;
    std::string error;
  };
  // Each row names a command and the error line it must print. Between them they cover a source of
  // the other kind, noise, a folder, an empty book, a missing name and bad from_sfen arguments.
  const std::vector<Row> rows = {
      {"sort book.bin x.db", "info string Error! : not a text book : " + file("book.bin")},
      {"sort random.db x.db", "info string Error! : not a text book : " + file("random.db")},
      {"sort dir.db x.db", "info string Error! : can't read file : " + file("dir.db")},
      {"sort empty.db x.db", "Error! : no position was read from " + file("empty.db") + " : nothing is written."},
      {"sort x.db", "Error! book name is empty."},
      {"merge book.bin book.bin x.db", "info string Error! : not a text book : " + file("book.bin")},
      {"merge SOURCE empty.db x.db", "Error! : no position was read from " + file("empty.db") + " : nothing is written."},
      {"convert_to_apery book.bin y.bin", "info string Error! : not a text book : " + file("book.bin")},
      {"convert_to_apery empty.db y.bin", "Error! : no position was read from " + file("empty.db") + " : nothing is written."},
      {"convert_from_apery SOURCE x.db", "Error! : " + source + " is no Apery book : nothing is written."},
      {"convert_from_apery dir.db x.db", "Error! : " + file("dir.db") + " is no Apery book : nothing is written."},
      {"convert_from_apery random.db x.db", "Error! : no position was read from " + file("random.db") + " : nothing is written."},
      {"from_sfen two.sfen x.db moves abc", "Error! : the value of moves is not a number : abc"},
      {"from_sfen two.sfen x.db moves 0", "Error! : no position was read from the sfen files : nothing is written."},
  };
  for (const Row& row : rows) {
    // Both destinations are renewed for each row, so damage done by one row cannot make the later
    // ones fail.
    folder.write("x.db", good);
    folder.write("y.bin", "old");
    // The names as the user gives them: relative ones are the program folder's, so the test spells them out.
    std::string command;
    std::istringstream words(row.command);
    for (std::string word; words >> word;) {
      // A dot marks a file name: "sort book.bin x.db" gets the folder's path before the last two
      // words, while "sort", "moves", "abc" and "0" stay as they are. SOURCE stands for the book
      // in the test data.
      const bool name = word.find('.') != std::string::npos;
      command += (command.empty() ? "" : " ") + (word == "SOURCE" ? source : name ? file(word) : word);
    }
    // Only the error line is looked for, since most rows print an announcing line or reader
    // messages before it.
    EXPECT_THAT(run(command), HasSubstr(row.error + "\n")) << row.command;
    // Both files are compared in every row, whichever of them the command names.
    EXPECT_EQ(folder.read("x.db"), good) << row.command;
    EXPECT_EQ(folder.read("y.bin"), "old") << row.command;
  }
}

TEST_F(Makebook, TheConversionsWriteNothingFromAnUnreadableSource) {
  folder.write("out.bin", "old");
  folder.write("out.db", "old");
  const std::string missing_db = file("missing.db"), missing_bin = file("missing.bin");
  // The whole output is compared, so a "write" line after the error would fail the test too.
  EXPECT_EQ(run("convert_to_apery " + missing_db + " " + file("out.bin")),
            "convert book from " + missing_db + " , write apery book to " + file("out.bin") + "\n" +
                "info string read book file : " + missing_db + "\n" +
                "info string Error! : can't read file : " + missing_db + "\n");
  // A missing file passes the kind check, so this message is the Apery reader's own, and no size
  // line follows it.
  EXPECT_EQ(run("convert_from_apery " + missing_bin + " " + file("out.db")),
            "convert apery book from " + missing_bin + " , write to " + file("out.db") + "\n" +
                "info string could not open an apery book file. " + missing_bin + "\n");
  EXPECT_EQ(folder.read("out.bin"), "old");
  EXPECT_EQ(folder.read("out.db"), "old");
}

}  // namespace makebook_command_test
}  // namespace
}  // namespace engine
