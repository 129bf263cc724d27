// The on-the-fly search answers as the in-memory table does, for every key of generated sorted books.
#include "book/book_file_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "book/book_db.hpp"
#include "book/book_line.hpp"
#include "book_test_support.hpp"
#include "movegen.hpp"
#include "temp_folder.hpp"

namespace engine {
namespace {
namespace book_file_search_test {

using testing::BookOptions;
using testing::moves_text;
using testing::PositionLine;
using testing::printed_by;

struct GeneratedBook {
  std::string bytes;
  std::vector<std::string> sfens;  // every position of the file, and some that are not in it
};

// Positions reached by random play from the start position, each with its ply.
std::vector<std::string> random_positions(std::mt19937_64& random, size_t wanted) {
  std::vector<std::string> sfens;
  while (sfens.size() < wanted) {
    PositionLine line("startpos");
    const int plies = static_cast<int>(random() % 30);
    for (int i = 0; i < plies; ++i) {
      MoveList moves;
      moves.last = generate<GenKind::LEGAL>(line.pos, moves.moves);
      if (moves.size() == 0) break;
      const Move m = moves.moves[random() % moves.size()];
      line.states.emplace_back();
      line.pos.do_move(m, line.states.back(), line.pos.gives_check(m));
      sfens.push_back(line.pos.sfen(line.pos.game_ply));
    }
  }
  return sfens;
}

std::string random_move_line(std::mt19937_64& random, const std::vector<std::string>& move_texts) {
  const auto pick = [&] { return move_texts[random() % move_texts.size()]; };
  std::string line = pick() + " " + pick() + " " + std::to_string(static_cast<int>(random() % 400) - 200) + " " +
                     std::to_string(random() % 40) + " " + std::to_string(random() % 6);
  if (random() % 8 == 0) line += "  \t";
  return line;
}

// A book sorted as the writer sorts it, but with everything else a hand-made file may hold: any line
// ends, a byte-order mark, no header (a position on the first line), comments and blank lines, moves
// before the first position, positions repeated next to themselves, the same position at several plies,
// repeated moves, and positions with hundreds of move lines.
GeneratedBook generate_book(uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::string> sfens = random_positions(random, 40 + random() % 150);
  // The same positions at other plies.
  for (size_t i = 0, n = sfens.size() / 6; i < n; ++i) {
    const std::string& s = sfens[random() % sfens.size()];
    sfens.push_back(make_book_key(s, true) + " " + std::to_string(1 + random() % 200));
  }
  std::sort(sfens.begin(), sfens.end());
  sfens.erase(std::unique(sfens.begin(), sfens.end()), sfens.end());

  const std::vector<std::string> move_texts = {"7g7f", "3c3d", "2g2f", "8c8d", "P*5e", "8h2b+", "none", "4a3b",
                                               "5i5h", "x"};
  const std::string ends[] = {"\n", "\r\n", "\r"};
  const auto end = [&] { return ends[random() % 3]; };

  GeneratedBook book;
  if (random() % 3 == 0) book.bytes += "\xEF\xBB\xBF";
  if (random() % 3 != 0) book.bytes += "#MIKAZENTA-DB2016 1.00" + end();
  if (random() % 4 == 0) book.bytes += random_move_line(random, move_texts) + end();
  for (const std::string& sfen : sfens) {
    const int repeats = random() % 10 == 0 ? 2 : 1;
    for (int r = 0; r < repeats; ++r) {
      book.bytes += "sfen " + sfen + (random() % 10 == 0 ? " " : "") + end();
      const size_t lines = random() % 12 == 0 ? 200 + random() % 300 : 1 + random() % 4;
      for (size_t i = 0; i < lines; ++i) {
        switch (random() % 16) {
          case 0:
            book.bytes += "# comment" + end();
            break;
          case 1:
            book.bytes += "//comment" + end();
            break;
          case 2:
            book.bytes += (random() % 2 == 0 ? "" : "   ") + end();
            break;
          default:
            book.bytes += random_move_line(random, move_texts) + end();
        }
      }
    }
  }
  book.sfens = sfens;
  for (const std::string& s : random_positions(random, 20)) book.sfens.push_back(s);
  return book;
}

TEST(BookFileSearch, AnswersAsTheTableInMemoryDoes) {
  const testing::TempFolder folder;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const GeneratedBook generated = generate_book(seed);
    folder.write("book.db", generated.bytes);
    for (const bool ignore_ply : {false, true}) {
      for (const bool flipped : {false, true}) {
        BookOptions options;
        options["IgnoreBookPly"] = ignore_ply ? "true" : "false";
        options["FlippedBook"] = flipped ? "true" : "false";
        BookDB in_memory, on_the_fly;
        in_memory.set_options(options.options);
        on_the_fly.set_options(options.options);
        (void)printed_by([&] { ASSERT_EQ(in_memory.read_book(folder.file("book.db"), false), ResultCode::Success); });
        ASSERT_EQ(on_the_fly.read_book(folder.file("book.db"), true), ResultCode::Success);
        size_t found = 0;
        for (const std::string& sfen : generated.sfens) {
          const PositionLine line("sfen " + sfen);
          const std::string expected = moves_text(in_memory.find(line.pos));
          if (expected != "null") ++found;
          ASSERT_EQ(moves_text(on_the_fly.find(line.pos)), expected)
              << "seed " << seed << " ignore_ply " << ignore_ply << " flipped " << flipped << " sfen " << sfen;
        }
        EXPECT_GT(found, generated.sfens.size() / 2) << seed;
      }
    }
  }
}

TEST(BookFileSearch, EdgesOfTheFile) {
  const testing::TempFolder folder;
  const std::string start = testing::sfen_of("startpos");
  const auto find = [&](const std::string& bytes, const std::string& key) {
    folder.write("edge.db", bytes);
    const auto search = BookFileSearch::open(folder.file("edge.db"));
    return moves_text(search->find(key, false));
  };
  // The first line is a line like any other; an empty file holds nothing.
  EXPECT_EQ(find("sfen " + start + "\n7g7f none 1 2 3\n", start), "7g7f none 1 2 3\n");
  EXPECT_EQ(find("\xEF\xBB\xBF" "sfen " + start + "\r\n7g7f", start), "7g7f none 0 0 1\n");
  EXPECT_EQ(find("", start), "null");
  // A position without moves is not in the book.
  EXPECT_EQ(find("sfen " + start + "\n# no moves\n", start), "null");
  // A key that is a prefix of another sorts first and is told apart from it.
  EXPECT_EQ(find("sfen a\n7g7f\nsfen ab\n2g2f\n", "a"), "7g7f none 0 0 1\n");
  EXPECT_EQ(find("sfen a\n7g7f\nsfen ab\n2g2f\n", "ab"), "2g2f none 0 0 1\n");
  EXPECT_EQ(find("sfen a\n7g7f\nsfen ab\n2g2f\n", "b"), "null");
  EXPECT_EQ(BookFileSearch::open(folder.file("missing.db")), nullptr);
}

}  // namespace book_file_search_test
}  // namespace
}  // namespace engine
