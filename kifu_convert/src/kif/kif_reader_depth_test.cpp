// Records far larger and deeper than real ones read without exhausting the stack.
#include <gtest/gtest.h>

#include <string>

#include "kifu_convert/kif_reader.hpp"

namespace kifu_convert {
namespace {
namespace kif_reader_depth_test {

// Both kings step aside and back, so that every move stays legal however long the line is.
std::string king_walk(std::size_t plies) {
  const char* const kCycle[] = {"４八玉(59)", "４二玉(51)", "５九玉(48)", "５一玉(42)"};
  std::string text = "手合割：平手\n手数----指手---------消費時間--\n";
  for (std::size_t ply = 1; ply <= plies; ++ply) {
    text += std::to_string(ply) + " " + kCycle[(ply - 1) % 4] + "\n";
  }
  return text;
}

TEST(KifReaderDepth, TenThousandSameStartRunsAndAHundredThousandPlies) {
  std::string text = king_walk(100000);
  for (int run = 0; run < 10000; ++run)
    text += "変化：1手\n1 ２六歩(27)\n";
  auto record = read_kif_text(text);
  ASSERT_TRUE(record) << record.error().debug();
  ASSERT_EQ(record->moves.size(), 100001U);
  EXPECT_EQ(record->moves.back().move->from, (PlaceFormat{4, 2}));
  std::size_t depth = 0;
  const MoveFormat* entry = &record->moves[1];
  while (entry->forks) {
    ASSERT_EQ(entry->forks->size(), 1U);
    entry = &(*entry->forks)[0][0];
    EXPECT_EQ(entry->move->piece, Kind::Fu);
    ++depth;
  }
  EXPECT_EQ(depth, 10000U);
}

}  // namespace kif_reader_depth_test
}  // namespace
}  // namespace kifu_convert
