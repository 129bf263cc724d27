#include "book/apery_book.hpp"

#include <gtest/gtest.h>

#include <string>

#include "book_test_support.hpp"
#include "temp_folder.hpp"

namespace engine {
namespace {
namespace apery_book_test {

using testing::move16;
using testing::PositionLine;
using testing::printed_by;

std::string entry_bytes(uint64_t key, uint16_t move, uint16_t count, int32_t score) {
  std::string bytes;
  const auto put = [&](uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(key, 8);
  put(move, 2);
  put(count, 2);
  put(static_cast<uint32_t>(score), 4);
  return bytes;
}

// Worked out apart from this code, from the table's definition: MT19937-64 seeded 5489, piece rows 0-30
// of 81 squares (row 0 drawn but zero), seven hand rows of 19 counts, then the turn key.
constexpr uint64_t START_KEY = 0xeebe8ee7e1ad7e15ULL;
constexpr uint64_t TURN_KEY = 0x3fa51fd0a8bb5298ULL;
// After 7g7f 3c3d 8h2b+ 3a2b: a bishop in each hand, Black to move.
constexpr uint64_t EXCHANGED_KEY = 0x90ae65b35a8b05f5ULL;
const std::string EXCHANGED = "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5";

TEST(AperyKey, GoldenValues) {
  EXPECT_EQ(apery_keys().turn, TURN_KEY);
  // The generator's 82nd output is the first number of row 1 (the Black pawn on square 0).
  EXPECT_EQ(apery_keys().piece[1][0], 0xbc87a781b47462ceULL);
  for (int sq = 0; sq < 81; ++sq) EXPECT_EQ(apery_keys().piece[0][sq], 0u);

  EXPECT_EQ(AperyBook::key(PositionLine("startpos").pos), START_KEY);
  // The same board with White to move differs exactly by the turn key.
  EXPECT_EQ(AperyBook::key(PositionLine("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1").pos),
            START_KEY ^ TURN_KEY);
  EXPECT_EQ(AperyBook::key(PositionLine("startpos moves 7g7f 3c3d 8h2b+ 3a2b").pos), EXCHANGED_KEY);
  // Only the hand of the side to move enters the key.
  EXPECT_EQ(AperyBook::key(PositionLine("sfen lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b B 5").pos),
            EXCHANGED_KEY);
}

TEST(AperyKey, HandsBeyondTheTableHaveNoKey) {
  PositionLine line("sfen 4k4/9/9/9/9/9/9/9/4K4 b 18P 1");
  EXPECT_TRUE(AperyBook::key(line.pos).has_value());
  // The pawn field holds up to 31: a position edited past the standard set must not read past row 18.
  line.pos.hand[BLACK] = add_hand(line.pos.hand[BLACK], PAWN);
  EXPECT_FALSE(AperyBook::key(line.pos).has_value());
  const AperyBook book({{0, 0x1234, 1, 1}});
  EXPECT_TRUE(book.probe(line.pos).empty());
}

TEST(AperyMove, Conversions) {
  struct Case {
    uint16_t apery;
    Move16 move;
  };
  const uint16_t to_5e = 40, origin_7g = 60, to_7f = 59;
  const Case cases[] = {
      {static_cast<uint16_t>(to_7f | origin_7g << 7), move16("7g7f")},
      {static_cast<uint16_t>(to_5e | 81 << 7), move16("P*5e")},
      {static_cast<uint16_t>(to_5e | 87 << 7), move16("G*5e")},
      {static_cast<uint16_t>(to_5e | 85 << 7), move16("B*5e")},
      {static_cast<uint16_t>(10 | 70 << 7 | 1 << 14), move16("8h2b+")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apery_move_to_move16(c.apery), c.move) << c.apery;
    EXPECT_EQ(move16_to_apery_move(c.move), c.apery) << c.apery;
  }
  // Bit 15 is ignored when read.
  EXPECT_EQ(apery_move_to_move16(static_cast<uint16_t>(to_7f | origin_7g << 7 | 1 << 15)), move16("7g7f"));
  // Forms that name no move: a promoting drop, an origin of 88 or more, a destination beyond the board.
  for (const uint16_t none : {uint16_t(to_5e | 81 << 7 | 1 << 14), uint16_t(to_5e | 90 << 7), uint16_t(to_5e | 88 << 7),
                              uint16_t(100 | origin_7g << 7)})
    EXPECT_EQ(apery_move_to_move16(none), MOVE16_NONE) << none;
}

TEST(AperyBookFile, EntriesInFileOrderPerKey) {
  const testing::TempFolder folder;
  const uint16_t m1 = move16_to_apery_move(move16("7g7f")), m2 = move16_to_apery_move(move16("2g2f"));
  // Two entries of the start position with another key's between them, and 8 bytes of a broken entry.
  folder.write("book.bin", entry_bytes(START_KEY, m1, 3, -20) + entry_bytes(EXCHANGED_KEY, m2, 1, 5) +
                               entry_bytes(START_KEY, m2, 65535, 2147483647) + std::string(8, '\x7f'));
  std::shared_ptr<const AperyBook> book;
  EXPECT_EQ(printed_by([&] { book = AperyBook::read_book(folder.file("book.bin")); }), "");
  EXPECT_EQ(book->size(), 2u);
  EXPECT_EQ(book->probe(PositionLine("startpos").pos),
            (std::vector<AperyBookEntry>{{START_KEY, m1, 3, -20}, {START_KEY, m2, 65535, 2147483647}}));
  EXPECT_EQ(book->probe(PositionLine("sfen " + EXCHANGED).pos), (std::vector<AperyBookEntry>{{EXCHANGED_KEY, m2, 1, 5}}));
  EXPECT_TRUE(book->probe(PositionLine("startpos moves 7g7f").pos).empty());

  // 40 bytes: two entries, the last 8 bytes ignored.
  folder.write("short.bin", entry_bytes(1, 2, 3, 4) + entry_bytes(2, 5, 6, 7) + std::string(8, '\0'));
  EXPECT_EQ(AperyBook::read_book(folder.file("short.bin"))->size(), 2u);
}

TEST(AperyBookFile, AMissingFileGivesAnEmptyBook) {
  std::shared_ptr<const AperyBook> book;
  EXPECT_EQ(printed_by([&] { book = AperyBook::read_book("/nonexistent/book.bin"); }),
            "info string could not open an apery book file. /nonexistent/book.bin\n");
  EXPECT_EQ(book->size(), 0u);
  EXPECT_TRUE(book->probe(PositionLine("startpos").pos).empty());
}

}  // namespace apery_book_test
}  // namespace
}  // namespace engine
