// The book text format: loading a file into the table and writing the table back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book_db.hpp"
#include "book_test_support.hpp"
#include "temp_folder.hpp"

namespace engine {
namespace {
namespace book_text_test {

using testing::book_text;
using testing::BookOptions;
using testing::printed_by;
using testing::TempFolder;

// The positions of the golden book: after 7g7f 3c3d 8h2b+ 3a2b (hands on both sides), after 7g7f 3c3d,
// after 7g7f, after 2g2f, and the start position; in this order their keys ascend byte by byte.
const std::string BOOK_EXCHANGED = "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5";
const std::string AFTER_3C3D = "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3";
const std::string AFTER_7G7F = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";
const std::string AFTER_2G2F = "lnsgkgsnl/1r5b1/ppppppppp/9/9/7P1/PPPPPPP1P/1B5R1/LNSGKGSNL w - 2";
const std::string BOOK_START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// As the writer writes it: the header, the keys in byte order, each position's moves in book order,
// CR LF after every line.
const std::string GOLDEN = book_text({
    "#MIKAZENTA-DB2016 1.00",
    "sfen " + BOOK_EXCHANGED,
    "B*4e none 12 20 2",
    "3i3h 4a3b -8 18 1",
    "sfen " + AFTER_3C3D,
    "2g2f 4c4d 20 24 7",
    "sfen " + AFTER_7G7F,
    "3c3d 2g2f 0 30 2",
    "8c8d none -15 28 1",
    "sfen " + AFTER_2G2F,
    "8c8d 2f2e 0 24 1",
    "sfen " + BOOK_START,
    "2g2f 8c8d 5 30 3",
    "7g7f 3c3d 0 32 3",
});

class BookText : public ::testing::Test {
 protected:
  BookText() { book.set_options(options.options); }

  // Loads `bytes` as a book file in memory, writes the table back and answers the written file.
  std::string load_and_write(const std::string& bytes) {
    folder.write("in.db", bytes);
    std::string printed = printed_by([&] { EXPECT_EQ(book.read_book(folder.file("in.db"), false), ResultCode::Success); });
    EXPECT_NE(printed.find("number of positions = "), std::string::npos);
    return write();
  }
  std::string write() {
    const std::string printed = printed_by([&] { book.write_book(folder.file("out.db")); });
    EXPECT_EQ(printed, "write " + folder.file("out.db") + "\n");
    return folder.read("out.db");
  }

  TempFolder folder;
  BookOptions options;
  BookDB book;
};

TEST_F(BookText, LoadThenWriteReproducesTheGoldenBook) {
  EXPECT_EQ(load_and_write(GOLDEN), GOLDEN);
  EXPECT_EQ(book.size(), 5u);
}

TEST_F(BookText, TheLoaderReadsEveryLineEndAndSkipsWhatCarriesNothing) {
  struct Case {
    std::string name, bytes;
  };
  std::string lf = GOLDEN, cr = GOLDEN;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  for (size_t at; (at = cr.find("\r\n")) != std::string::npos;) cr.replace(at, 2, "\r");
  const Case cases[] = {
      {"LF", lf},
      {"CR", cr},
      {"byte-order mark", "\xEF\xBB\xBF" + GOLDEN},
      {"no header", GOLDEN.substr(GOLDEN.find("sfen"))},
      {"comments, blank lines and trailing blanks", book_text({
                                                        "// a book",
                                                        "",
                                                        "sfen " + BOOK_EXCHANGED + " \t",
                                                        "# a comment between moves",
                                                        "B*4e none 12 20 2   ",
                                                        "   ",
                                                        "3i3h 4a3b -8 18 1",
                                                        "sfen " + AFTER_3C3D,
                                                        "",
                                                        "2g2f 4c4d 20 24 7",
                                                        "sfen " + AFTER_7G7F,
                                                        "3c3d 2g2f 0 30 2",
                                                        "//8c8d none -15 28 1",
                                                        "8c8d none -15 28 1",
                                                        "sfen " + AFTER_2G2F,
                                                        "8c8d 2f2e 0 24 1",
                                                        "sfen " + BOOK_START,
                                                        "2g2f 8c8d 5 30 3",
                                                        "7g7f 3c3d 0 32 3",
                                                    })},
      {"moves before the first position, repeated positions and equal moves merged",
       book_text({
           "7g7f none 99 99 99",
           "sfen " + BOOK_START,
           "7g7f 3c3d 0 32 1",
           "sfen " + AFTER_2G2F,
           "8c8d 2f2e 0 24 1",
           "sfen " + AFTER_7G7F,
           "8c8d none -15 28 1",
           "3c3d none 7 7 1",
           "sfen " + BOOK_EXCHANGED,
           "3i3h 4a3b -8 18 1",
           "B*4e none 12 20 2",
           "sfen " + BOOK_START,
           "2g2f 8c8d 5 30 3",
           "7g7f 3c3d 0 32 2",
           "sfen " + AFTER_3C3D,
           "2g2f 4c4d 20 24 7",
           "sfen " + AFTER_7G7F,
           // Takes the fields of the later line and the sum of the counts.
           "3c3d 2g2f 0 30 1",
       })},
  };
  for (const Case& c : cases) {
    BookDB fresh;
    fresh.set_options(options.options);
    folder.write("in.db", c.bytes);
    (void)printed_by([&] { EXPECT_EQ(fresh.read_book(folder.file("in.db"), false), ResultCode::Success); });
    (void)printed_by([&] { fresh.write_book(folder.file("out.db")); });
    EXPECT_EQ(folder.read("out.db"), GOLDEN) << c.name;
  }
}

TEST_F(BookText, TheWriterOrdersKeysAndMovesWhateverTheTableOrder) {
  // Added scrambled: keys in no order, moves of a position against the book order.
  book.append_move(BOOK_START, BookMove::parse_line("7g7f 3c3d 0 32 3"));
  book.append_move(AFTER_7G7F, BookMove::parse_line("8c8d none -15 28 1"));
  book.append_move(AFTER_2G2F, BookMove::parse_line("8c8d 2f2e 0 24 1"));
  book.append_move(BOOK_EXCHANGED, BookMove::parse_line("3i3h 4a3b -8 18 1"));
  book.append_move(BOOK_START, BookMove::parse_line("2g2f 8c8d 5 30 3"));
  book.append_move(AFTER_3C3D, BookMove::parse_line("2g2f 4c4d 20 24 7"));
  book.append_move(AFTER_7G7F, BookMove::parse_line("3c3d 2g2f 0 30 2"));
  book.append_move(BOOK_EXCHANGED, BookMove::parse_line("B*4e none 12 20 2"));
  // A move 0 is written "none"; " w " sorts after " b ".
  book.append_move("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", BookMove{});
  EXPECT_EQ(write(), GOLDEN + book_text({"sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
                                         "none none 0 0 1"}));
}

TEST_F(BookText, OnlyTheSmallestPlyOfAPositionIsWritten) {
  const std::string plyless = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -";
  book.append_move(plyless + " 3", BookMove::parse_line("2g2f none 0 0 1"));
  book.append_move(plyless + " 1", BookMove::parse_line("7g7f none 0 0 1"));
  book.append_move(plyless + " 12", BookMove::parse_line("5g5f none 0 0 1"));
  // Keys are rewritten as the engine writes SFEN: the spaces go, a missing ply becomes 0; a key that is
  // no SFEN is left out.
  book.append_move(AFTER_7G7F.substr(0, AFTER_7G7F.size() - 2) + "   ", BookMove::parse_line("3c3d none 0 0 1"));
  book.append_move("not an sfen", BookMove::parse_line("3c3d none 0 0 1"));
  EXPECT_EQ(write(), book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + AFTER_7G7F.substr(0, AFTER_7G7F.size() - 1) + "0",
                                "3c3d none 0 0 1", "sfen " + plyless + " 1", "7g7f none 0 0 1"}));
  // The table itself keeps its keys.
  EXPECT_EQ(book.size(), 5u);
}

TEST_F(BookText, AnUnopenableFileIsNotWritten) {
  book.append_move(BOOK_START, BookMove::parse_line("7g7f none 0 0 1"));
  EXPECT_EQ(printed_by([&] { book.write_book(folder.file("missing/folder/out.db")); }), "");
}

TEST_F(BookText, WritingThenLoadingKeepsTheBook) {
  const std::string positions[] = {"startpos", "startpos moves 2g2f 8c8d", "startpos moves 7g7f 3c3d 8h2b+ 3a2b",
                                   "sfen 4k4/9/9/9/9/9/9/9/4K4 b 2P16p 77"};
  for (const std::string& text : positions) {
    const testing::PositionLine line(text);
    book.append_move(line.pos.sfen(line.pos.game_ply), BookMove::parse_line("5i5h 5a5b 3 4 5"));
  }
  const std::string first = write();
  EXPECT_EQ(load_and_write(first), first);
  EXPECT_EQ(book.size(), 4u);
}

TEST_F(BookText, AnEmptyBookHasNoPositions) {
  folder.write("empty.db", "");
  EXPECT_EQ(printed_by([&] { EXPECT_EQ(book.read_book(folder.file("empty.db"), false), ResultCode::Success); }),
            "info string read book file : " + folder.file("empty.db") +
                "\ninfo string read book done. number of positions = 0\n");
}

}  // namespace book_text_test
}  // namespace
}  // namespace engine
