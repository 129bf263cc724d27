#include "book/book_move.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {
namespace book_move_test {

Move16 m(std::string_view text) {
  const Move16 move = to_move16(text);
  EXPECT_NE(move, MOVE16_NONE) << text;
  return move;
}

TEST(BookMove, ParseLine) {
  struct Case {
    std::string line;
    BookMove expected;
  };
  const Case cases[] = {
      {"7g7f 3c3d 0 32 1", {m("7g7f"), m("3c3d"), 0, 32, 1}},
      // Absent fields take their defaults; count's is 1.
      {"2g2f", {m("2g2f"), MOVE16_NONE, 0, 0, 1}},
      {"", {MOVE16_NONE, MOVE16_NONE, 0, 0, 1}},
      {"7g7f none 10 20", {m("7g7f"), MOVE16_NONE, 10, 20, 1}},
      {"P*5e 8h2b+ -12 3 4", {m("P*5e"), m("8h2b+"), -12, 3, 4}},
      // The words for no move; any other text that names no move gives none as well.
      {"none None 5 6 7", {MOVE16_NONE, MOVE16_NONE, 5, 6, 7}},
      {"resign 3c3d", {MOVE16_NONE, m("3c3d"), 0, 0, 1}},
      {"Resign 7g7f", {MOVE16_NONE, m("7g7f"), 0, 0, 1}},
      {"7g7x 3c3d 1 1 1", {MOVE16_NONE, m("3c3d"), 1, 1, 1}},
      // Runs of blanks separate; a tab belongs to its field.
      {"   7g7f    3c3d   5   6   7  ", {m("7g7f"), m("3c3d"), 5, 6, 7}},
      {"7g7f\t3c3d 5", {MOVE16_NONE, MOVE16_NONE, 0, 0, 1}},
      // A field without leading digits gives 0, not the default; the rest of a field is ignored.
      {"7g7f none x 5", {m("7g7f"), MOVE16_NONE, 0, 5, 1}},
      {"7g7f none 1 2 x", {m("7g7f"), MOVE16_NONE, 1, 2, 0}},
      {"7g7f none 12abc +3 9z extra words", {m("7g7f"), MOVE16_NONE, 12, 3, 9}},
      // Value and depth keep the low 32 bits.
      {"7g7f none 4294967297 2147483648", {m("7g7f"), MOVE16_NONE, 1, INT32_MIN, 1}},
      {"7g7f none -1 -2 3", {m("7g7f"), MOVE16_NONE, -1, -2, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(BookMove::parse_line(c.line), c.expected) << '"' << c.line << '"';
}

TEST(BookMove, FlipMirrorsThroughTheCentre) {
  struct Case {
    std::string_view move, mirrored;
  };
  const Case cases[] = {
      {"7g7f", "3c3d"}, {"3c3d", "7g7f"}, {"2g2f", "8c8d"}, {"8h2b+", "2b8h+"},
      {"P*3c", "P*7g"}, {"G*5e", "G*5e"}, {"1a9i", "9i1a"}, {"5e5d+", "5e5f+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flip_move(m(c.move)), m(c.mirrored)) << c.move;
    EXPECT_EQ(flip_move(flip_move(m(c.move))), m(c.move)) << c.move;
  }
  // No move becomes a code whose origin equals its destination, which names no move either.
  EXPECT_EQ(flip_move(MOVE16_NONE), 0x2850);
  EXPECT_TRUE(is_special(flip_move(MOVE16_NONE)));
  // A drop carries no promotion: a stray promotion bit is dropped.
  EXPECT_EQ(flip_move(static_cast<Move16>(uint32_t{m("P*3c")} | uint32_t{MOVE_PROMOTE})), m("P*7g"));
}

std::vector<BookMove> sorted_by_preference(std::vector<BookMove> moves) {
  BookMoveList list(std::move(moves));
  list.sort_once();
  return list.copy_moves();
}

TEST(BookMoveList, BookOrder) {
  const Move16 a = m("7g7f"), b = m("2g2f"), c = m("5g5f"), d = m("1g1f");
  // Count descending, then value descending.
  EXPECT_EQ(sorted_by_preference({{a, {}, 0, 0, 5}, {b, {}, 10, 0, 9}, {c, {}, 20, 0, 9}}),
            (std::vector<BookMove>{{c, {}, 20, 0, 9}, {b, {}, 10, 0, 9}, {a, {}, 0, 0, 5}}));
  // Counts compare as unsigned, values as signed numbers.
  EXPECT_EQ(sorted_by_preference({{a, {}, 0, 0, 1}, {b, {}, 0, 0, uint64_t{1} << 63}}).front().move, b);
  EXPECT_EQ(sorted_by_preference({{a, {}, -5, 0, 1}, {b, {}, 3, 0, 1}}).front().move, b);
  // Moves equal in both keep the order they were added in.
  EXPECT_EQ(sorted_by_preference({{a, {}, 7, 1, 2}, {b, {}, 7, 2, 2}, {c, {}, 8, 3, 1}, {d, {}, 7, 4, 2}}),
            (std::vector<BookMove>{{a, {}, 7, 1, 2}, {b, {}, 7, 2, 2}, {d, {}, 7, 4, 2}, {c, {}, 8, 3, 1}}));
}

TEST(BookMoveList, AddingMergesARepeatedMove) {
  BookMoveList list;
  list.add({m("7g7f"), MOVE16_NONE, 10, 20, 1});
  list.add({m("2g2f"), MOVE16_NONE, 1, 1, 1});
  list.sort_once();
  EXPECT_TRUE(list.sorted());
  list.add({m("7g7f"), m("8c8d"), 30, 40, 2});
  EXPECT_FALSE(list.sorted());
  // One entry, where the first stood: the new ponder, value and depth, and the summed count.
  EXPECT_EQ(list.copy_moves(), (std::vector<BookMove>{{m("7g7f"), m("8c8d"), 30, 40, 3}, {m("2g2f"), {}, 1, 1, 1}}));
}

TEST(BookMoveList, FlippedCopyLeavesTheSourceAlone) {
  BookMoveList source({{m("3c3d"), m("2g2f"), 1, 2, 1}, {m("8b2b"), MOVE16_NONE, 5, 6, 4}});
  const auto copy = BookMoveList::flipped_copy(source);
  EXPECT_TRUE(copy->sorted());
  EXPECT_EQ(copy->copy_moves(),
            (std::vector<BookMove>{{m("2h8h"), static_cast<Move16>(0x2850), 5, 6, 4}, {m("7g7f"), m("8c8d"), 1, 2, 1}}));
  EXPECT_FALSE(source.sorted());
  EXPECT_EQ(source.moves().front().move, m("3c3d"));
}

}  // namespace book_move_test
}  // namespace
}  // namespace engine
