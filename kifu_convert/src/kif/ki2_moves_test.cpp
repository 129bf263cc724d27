/*
 * Checks the KI2 move reader on two levels: ki2_move for the parts of a single move, and ki2_moves
 * for whole sections with their layout, comments and leftover text. The first entry of a section
 * is the start position and holds no move, so the section tests count moves from index 1. Leftover
 * text is compared exactly, because it shows which line ended the section.
 */
#include "kif/ki2_moves.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kifu_convert::kif {
namespace {
namespace ki2_moves_test {

// A KI2 move as the section reads it: the origin only for a drop, no capture.
MoveMoveFormat expected(JkfColor color, std::uint8_t x, std::uint8_t y, Kind piece,
                        std::optional<Relative> relative, std::optional<bool> promote, bool same) {
  MoveMoveFormat move;
  move.color = color;
  move.to = PlaceFormat{x, y};
  move.piece = piece;
  move.relative = relative;
  move.promote = promote;
  // Set only when true, as ki2_move does, so that comparing the two structures does not trip over
  // an explicit false.
  if (same) move.same = true;
  if (relative == Relative::H) move.from = PlaceFormat{0, 0};
  return move;
}

TEST(Ki2Move, Table) {
  struct Case {
    std::string_view input;
    std::optional<MoveMoveFormat> move;  // absent: not read
  };
  // "同" gives no square of its own, so those cases expect 0, 0 together with the flag. An absent
  // promotion differs from "不成", which is an explicit false. The last four inputs fail in turn for
  // a missing piece, half-width digits, a leading space and a missing side mark.
  const Case cases[] = {
      {"▲７六歩", expected(JkfColor::Black, 7, 6, Kind::Fu, std::nullopt, std::nullopt, false)},
      {"☗７六歩", expected(JkfColor::Black, 7, 6, Kind::Fu, std::nullopt, std::nullopt, false)},
      {"▼７六歩", expected(JkfColor::Black, 7, 6, Kind::Fu, std::nullopt, std::nullopt, false)},
      {"△３四歩", expected(JkfColor::White, 3, 4, Kind::Fu, std::nullopt, std::nullopt, false)},
      {"☖３四歩", expected(JkfColor::White, 3, 4, Kind::Fu, std::nullopt, std::nullopt, false)},
      {"▽３四歩", expected(JkfColor::White, 3, 4, Kind::Fu, std::nullopt, std::nullopt, false)},
      {"△同　歩", expected(JkfColor::White, 0, 0, Kind::Fu, std::nullopt, std::nullopt, true)},
      {"△同歩", expected(JkfColor::White, 0, 0, Kind::Fu, std::nullopt, std::nullopt, true)},
      {"▲５五角打", expected(JkfColor::Black, 5, 5, Kind::Ka, Relative::H, std::nullopt, false)},
      {"▲２二角成", expected(JkfColor::Black, 2, 2, Kind::Ka, std::nullopt, true, false)},
      {"▲２二角不成", expected(JkfColor::Black, 2, 2, Kind::Ka, std::nullopt, false, false)},
      {"▲５八金左上", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::LU, std::nullopt, false)},
      {"▲５八金左寄", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::LM, std::nullopt, false)},
      {"▲５八金左引", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::LD, std::nullopt, false)},
      {"▲５八金右上", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::RU, std::nullopt, false)},
      {"▲５八金右寄", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::RM, std::nullopt, false)},
      {"▲５八金右引", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::RD, std::nullopt, false)},
      {"▲５八金左", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::L, std::nullopt, false)},
      {"▲５八金直", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::C, std::nullopt, false)},
      {"▲５八金右", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::R, std::nullopt, false)},
      {"▲５八金上", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::U, std::nullopt, false)},
      {"▲５八金寄", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::M, std::nullopt, false)},
      {"▲５八金引", expected(JkfColor::Black, 5, 8, Kind::Ki, Relative::D, std::nullopt, false)},
      {"▲２三銀右上成", expected(JkfColor::Black, 2, 3, Kind::Gi, Relative::RU, true, false)},
      {"▲７六", std::nullopt},
      {"▲76歩", std::nullopt},
      {" ▲７六歩", std::nullopt},
      {"７六歩", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string_view text = c.input;
    std::optional<MoveFormat> entry = ki2_move(text);
    ASSERT_EQ(entry.has_value(), c.move.has_value());
    if (!entry) {
      // A failed read must leave the view where it was; ki2_moves depends on this when it stops at
      // the first thing that is no move.
      EXPECT_EQ(text, c.input);
      continue;
    }
    // These inputs have no line end, so a move may be the last thing in the text.
    EXPECT_EQ(text, "");
    EXPECT_EQ(entry->move, c.move);
    EXPECT_FALSE(entry->time || entry->special || entry->forks);
  }
}

std::vector<PlaceFormat> destinations(const std::vector<MoveFormat>& moves) {
  std::vector<PlaceFormat> result;
  // Starts at 1 because the entry at 0 has no move, and dereferencing its empty optional would be
  // undefined.
  for (std::size_t i = 1; i < moves.size(); ++i)
    result.push_back(moves[i].move->to);
  return result;
}

TEST(Ki2Moves, LayoutsOfTheSameMoves) {
  const std::vector<PlaceFormat> three{{7, 6}, {3, 4}, {2, 6}};
  struct Case {
    std::string_view input;
    std::vector<PlaceFormat> moves;
    std::string_view rest;
  };
  // ASCII blanks between moves are consumed with the move before them, but U+3000 is not, and
  // neither is indentation on the next line, so both end the section there. A line such as "まで0手"
  // or a header line is dropped while no move has been read. After a move, a "まで" line with no
  // comments behind it stays in the leftover text.
  const Case cases[] = {
      {"▲７六歩 △３四歩 ▲２六歩\n", three, ""},
      {"▲７六歩\n△３四歩\n▲２六歩\n", three, ""},
      {"▲７六歩\r\n△３四歩\r\n▲２六歩", three, ""},
      {"▲７六歩△３四歩▲２六歩", three, ""},
      {"▲７六歩    \n△３四歩\t▲２六歩\nまで3手\n", three, "まで3手\n"},
      {"\n\n▲７六歩\n\n△３四歩\r\n \r\n▲２六歩\n", three, ""},
      {"▲７六歩　　△３四歩\n", {{7, 6}}, "　　△３四歩\n"},
      {"▲７六歩\n  △３四歩\n", {{7, 6}}, "  △３四歩\n"},
      {"まで0手\n", {}, ""},
      {"先手: 先手 / 後手: 後手\r\n手合割：平手\r\n\r\n▲７六歩△３四歩▲２六歩\r\n", three, ""},
      {"▲７六歩\nまで1手\n△３四歩\n", {{7, 6}}, "まで1手\n△３四歩\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string_view text = c.input;
    std::vector<MoveFormat> moves = ki2_moves(text);
    EXPECT_EQ(destinations(moves), c.moves);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(Ki2Moves, Comments) {
  // One comment stands before the moves, one on a move's own line, one on the next line, and one
  // is a bookmark line after the last move.
  std::string_view text = "*before\n\n▲７六歩 *same line\n*next line\n△３四歩\n▲２六歩\n&しおり\n";
  std::vector<MoveFormat> moves = ki2_moves(text);
  ASSERT_EQ(moves.size(), 4U);
  // Comments ahead of the first move belong to the start entry, even with a blank line between
  // them and the move.
  EXPECT_EQ(moves[0].comments, (std::vector<std::string>{"before"}));
  EXPECT_EQ(moves[1].comments, (std::vector<std::string>{"same line", "next line"}));
  EXPECT_EQ(moves[2].comments, std::nullopt);
  // The leading "*" is dropped from a comment, while an "&" line keeps its mark.
  EXPECT_EQ(moves[3].comments, (std::vector<std::string>{"&しおり"}));
}

// Two first-player moves in a row keep their colours: the side is taken from the mark and not from
// alternating turns.
TEST(Ki2Moves, MarksAreKeptAsWritten) {
  std::string_view text = "▲７六歩 ▲２六歩\n";
  std::vector<MoveFormat> moves = ki2_moves(text);
  ASSERT_EQ(moves.size(), 3U);
  EXPECT_EQ(moves[2].move->color, JkfColor::Black);
}

}  // namespace ki2_moves_test
}  // namespace
}  // namespace kifu_convert::kif
