// The book database: its modes, the reload rule, the key rule and the mirrored lookups.
#include "book/book_db.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book_line.hpp"
#include "book_test_support.hpp"
#include "temp_folder.hpp"

namespace engine {
namespace {
namespace book_db_test {

using testing::apery_entry;
using testing::book_text;
using testing::BookOptions;
using testing::moves_text;
using testing::PositionLine;
using testing::printed_by;
using testing::sfen_of;
using testing::TempFolder;

// The Apery key of the start position (Black to move), worked out from the key table's definition.
constexpr uint64_t START_APERY_KEY = 0xeebe8ee7e1ad7e15ULL;

class BookDatabase : public ::testing::Test {
 protected:
  BookDatabase() {
    book.set_options(options.options);
    folder.write("book/user_book1.db", book_text({"#MIKAZENTA-DB2016 1.00", "sfen " + sfen_of("startpos"),
                                                  "7g7f 3c3d 0 32 1"}));
    folder.write("book/mybook.bin", folder.read("book/user_book1.db"));
    const uint16_t apery_7g7f = move16_to_apery_move(testing::move16("7g7f"));
    folder.write("book/book.bin", apery_entry(START_APERY_KEY, apery_7g7f, 5, 10));
    folder.write("book/sub/book.bin", apery_entry(START_APERY_KEY, apery_7g7f, 5, 10));
  }

  std::string path(std::string_view name) const { return folder.file("book/" + std::string(name)); }
  std::string start_moves() { return moves_text(book.find(start.pos)); }

  TempFolder folder;
  BookOptions options;
  BookDB book;
  PositionLine start{"startpos"};
};

TEST_F(BookDatabase, TheFileNameChoosesTheMode) {
  struct Case {
    std::string file;
    bool on_the_fly;
    std::string messages;  // "@" stands for the path
    ResultCode result;
    std::string start_moves;
  };
  const std::string text_moves = "7g7f 3c3d 0 32 1\n";
  const std::string apery_moves = "7g7f none 10 256 5\n";
  const std::string read = "info string read book file : @\n";
  const std::string done_1 = "info string read book done. number of positions = 1\n";
  const std::string done_0 = "info string read book done. number of positions = 0\n";
  const std::string cannot = "info string Error! : can't read file : @\n";
  const Case cases[] = {
      {"user_book1.db", false, read + done_1, ResultCode::Success, text_moves},
      {"user_book1.db", true, "", ResultCode::Success, text_moves},
      {"missing.db", false, read + cannot, ResultCode::FileOpenError, "null"},
      {"missing.db", true, cannot, ResultCode::FileNotFound, "null"},
      {"no_book", false, "", ResultCode::Success, "null"},
      {"no_book", true, "", ResultCode::Success, "null"},
      {"book.bin", false, done_0, ResultCode::Success, apery_moves},
      {"book.bin", true, done_0, ResultCode::Success, apery_moves},
      {"sub/book.bin", false, done_0, ResultCode::Success, apery_moves},
      {"missing/book.bin", false, "info string could not open an apery book file. @\n" + done_0, ResultCode::Success,
       ""},
      // Only the whole file name counts.
      {"mybook.bin", false, read + done_1, ResultCode::Success, text_moves},
  };
  for (const Case& c : cases) {
    BookDB db;
    db.set_options(options.options);
    std::string expected = c.messages;
    for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, path(c.file));
    ResultCode result{};
    EXPECT_EQ(printed_by([&] { result = db.read_book(path(c.file), c.on_the_fly); }), expected) << c.file;
    EXPECT_EQ(result, c.result) << c.file;
    EXPECT_EQ(moves_text(db.find(start.pos)), c.start_moves) << c.file << " " << c.on_the_fly;
    // After a failure nothing counts as loaded.
    EXPECT_EQ(db.loaded_path(), c.result == ResultCode::Success ? path(c.file) : "") << c.file;
  }
}

TEST_F(BookDatabase, ALoadWithUnchangedSettingsIsSkipped) {
  const std::string file = path("user_book1.db");
  EXPECT_NE(printed_by([&] { book.read_book(file, false); }), "");
  EXPECT_EQ(printed_by([&] { book.read_book(file, false); }), "");
  // IgnoreBookPly or the on-the-fly switch changing makes the next load read the book again.
  options["IgnoreBookPly"] = "true";
  EXPECT_NE(printed_by([&] { book.read_book(file, false); }), "");
  EXPECT_EQ(printed_by([&] { book.read_book(file, false); }), "");
  EXPECT_EQ(printed_by([&] { book.read_book(file, true); }), "");
  EXPECT_EQ(book.size(), 0u);
  EXPECT_NE(printed_by([&] { book.read_book(file, false); }), "");
  EXPECT_EQ(book.size(), 1u);

  // A file that could not be read is tried again, said missing once, and read once it is there.
  const std::string missing = path("missing.db");
  EXPECT_NE(printed_by([&] { book.read_book(missing, false); }), "");
  EXPECT_EQ(printed_by([&] { book.read_book(missing, false); }), "");
  EXPECT_EQ(printed_by([&] { book.read_book(missing, true); }), "");
  folder.write("book/missing.db", folder.read("book/user_book1.db"));
  EXPECT_NE(printed_by([&] { book.read_book(missing, false); }), "");
  EXPECT_EQ(book.size(), 1u);
  // An Apery book asked for on the fly is never held open, so it is read again each time.
  EXPECT_NE(printed_by([&] { book.read_book(path("book.bin"), true); }), "");
  EXPECT_NE(printed_by([&] { book.read_book(path("book.bin"), true); }), "");
}

TEST_F(BookDatabase, EachDatabaseOwnsItsAperyBook) {
  // A tool's database reading another "book.bin" leaves the engine's book as it was.
  (void)printed_by([&] { book.read_book(path("book.bin"), false); });
  const std::string other = folder.file("tool/book.bin");
  folder.write("tool/book.bin", apery_entry(START_APERY_KEY, move16_to_apery_move(testing::move16("2g2f")), 1, -3));
  BookDB tool;
  tool.set_options(options.options);
  (void)printed_by([&] { tool.read_book(other, false); });
  EXPECT_EQ(moves_text(tool.find(start.pos)), "2g2f none -3 256 1\n");
  EXPECT_EQ(start_moves(), "7g7f none 10 256 5\n");
  // Loading another mode lets the Apery book go.
  (void)printed_by([&] { book.read_book(path("no_book"), false); });
  EXPECT_EQ(start_moves(), "null");
}

TEST_F(BookDatabase, TheKeyRule) {
  struct Case {
    std::string sfen;
    bool ignore_ply;
    std::string key;
  };
  const std::string start_sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
  const Case cases[] = {
      {start_sfen, false, start_sfen},
      {start_sfen, true, start_sfen.substr(0, start_sfen.size() - 2)},
      {start_sfen + " \t\r\n", false, start_sfen},
      {"x b - 123 \r\n", true, "x b -"},
      // Without digits at the end only the blanks go.
      {"x b - \t", true, "x b -"},
      {"", true, ""},
      {"12", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(make_book_key(c.sfen, c.ignore_ply), c.key) << c.sfen;
}

// Lookups in memory and on the fly alike.
class BookLookups : public BookDatabase, public ::testing::WithParamInterface<bool> {
 protected:
  void load(const std::vector<std::string>& lines) {
    folder.write("book/lookups.db", book_text(lines));
    (void)printed_by([&] { EXPECT_EQ(book.read_book(path("lookups.db"), GetParam()), ResultCode::Success); });
  }
};

TEST_P(BookLookups, MirroredPositionsAnswerFromTheOtherSide) {
  options["IgnoreBookPly"] = "true";
  // The only position: after 7g7f, White to move.
  load({"sfen " + sfen_of("startpos moves 7g7f"), "3c3d none 3 9 4", "8c8d 7g7f 2 9 3", "2b8h+ none 1 9 2",
        "P*7g none 0 9 1"});
  // The start position with only White's pawn on 3d, Black to move: the book's position turned round.
  const PositionLine mirrored("sfen lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  // Moves mirrored, a stored ponder too; none mirrors to a code that names no move.
  EXPECT_EQ(moves_text(book.find(mirrored.pos)), "7g7f  3 9 4\n2g2f 3c3d 2 9 3\n8h2b+  1 9 2\nP*3c  0 9 1\n");
  EXPECT_EQ(book.find(mirrored.pos)->moves().front().ponder, 0x2850);
  options["FlippedBook"] = "false";
  EXPECT_EQ(book.find(mirrored.pos), nullptr);
}

TEST_P(BookLookups, IgnoreBookPlyDropsThePlyOfTheFileAndOfTheLookup) {
  const std::string after_7g7f = sfen_of("startpos moves 7g7f");
  const PositionLine late("sfen " + after_7g7f.substr(0, after_7g7f.size() - 1) + "40");
  load({"sfen " + after_7g7f, "3c3d none 0 0 1"});
  EXPECT_EQ(book.find(late.pos), nullptr);
  options["IgnoreBookPly"] = "true";
  (void)printed_by([&] { book.read_book(path("lookups.db"), GetParam()); });
  EXPECT_EQ(moves_text(book.find(late.pos)), "3c3d none 0 0 1\n");
  EXPECT_EQ(moves_text(book.find(PositionLine("startpos moves 7g7f").pos)), "3c3d none 0 0 1\n");
}

TEST_P(BookLookups, AnswersComeInBookOrder) {
  load({"sfen " + sfen_of("startpos"), "2g2f none 0 0 5", "5g5f none 10 0 9", "7g7f none 20 0 9",
        "sfen " + sfen_of("startpos moves 2g2f"), "8c8d none 0 0 1"});
  EXPECT_EQ(start_moves(), "7g7f none 20 0 9\n5g5f none 10 0 9\n2g2f none 0 0 5\n");
  EXPECT_EQ(moves_text(book.find(PositionLine("startpos moves 7g7f").pos)), "null");
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnTheFly, BookLookups, ::testing::Bool());

TEST_F(BookDatabase, FindBySfenAndForeachSeeTheTableAsItIs) {
  (void)printed_by([&] { book.read_book(path("user_book1.db"), false); });
  const std::shared_ptr<BookMoveList> by_sfen = book.find_by_sfen(sfen_of("startpos") + " ");
  ASSERT_NE(by_sfen, nullptr);
  EXPECT_EQ(book.find(start.pos), by_sfen);  // the table's own list, not a copy
  // No mirroring.
  EXPECT_EQ(book.find_by_sfen(sfen_of("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1")),
            nullptr);

  book.append_move("x", BookMove::parse_line("7g7f"));
  book.append_move("x", BookMove::parse_line("7g7f none 1 1 4"));
  std::vector<std::string> seen;
  book.foreach([&](const std::string& key, const std::shared_ptr<BookMoveList>& list) {
    seen.push_back(key + " " + std::to_string(list->moves().size()));
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{sfen_of("startpos") + " 1", "x 1"}));
  EXPECT_EQ(book.find_by_sfen("x")->moves().front().count, 5u);
}

TEST_F(BookDatabase, ListsHandedOutOutliveAReload) {
  (void)printed_by([&] { book.read_book(path("user_book1.db"), false); });
  const std::shared_ptr<BookMoveList> held = book.find(start.pos);
  (void)printed_by([&] { book.read_book(path("no_book"), false); });
  EXPECT_EQ(moves_text(held), "7g7f 3c3d 0 32 1\n");
}

}  // namespace book_db_test
}  // namespace
}  // namespace engine
