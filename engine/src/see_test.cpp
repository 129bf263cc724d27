#include <gtest/gtest.h>

#include <string_view>

#include "board_test_support.hpp"

namespace engine {
namespace {
namespace see_test {

using core_testing::legal_move;
using core_testing::TestPosition;

// see_ge answers true at the exchange value and below it, false above it.
void expect_exchange_value(const Position& pos, Move m, int32_t value) {
  EXPECT_TRUE(pos.see_ge(m, value)) << to_usi_string(m) << " at " << value;
  EXPECT_FALSE(pos.see_ge(m, value + 1)) << to_usi_string(m) << " at " << value + 1;
  EXPECT_TRUE(pos.see_ge(m, value - 1)) << to_usi_string(m) << " at " << value - 1;
}

TEST(StaticExchange, BishopTradeAndHorseLine) {
  TestPosition t(core_testing::HIRATE);
  t.play("7g7f");
  t.play("3c3d");
  const Move trade = legal_move(t.pos, "8h2b+");
  expect_exchange_value(t.pos, trade, 0);  // the silver retakes; the promotion is not counted

  t.make(trade);
  // White's pawn jumps from 8c to 2d: not a legal move, but the exchanges below do not depend on it.
  t.make(t.pos.to_move(make_move16(SQ_83, SQ_24)));
  expect_exchange_value(t.pos, t.pos.to_move(make_move16(SQ_22, SQ_31)), -450);  // the horse takes the silver
  expect_exchange_value(t.pos, t.pos.to_move(make_move_drop(SQ_33, BISHOP)), -450);  // B*3c, knight takes
  expect_exchange_value(t.pos, t.pos.to_move(make_move16(SQ_22, SQ_33)), -945);      // the horse to 3c
}

TEST(StaticExchange, Cases) {
  struct Case {
    const char* name;
    const char* sfen;
    const char* move;
    int32_t value;
  };
  const Case cases[] = {
      // The gold on 2b is pinned by the bishop on 4d and may not retake while the bishop stands.
      {"pinned defender stays out", "8k/7g1/7p1/5BS2/9/9/9/9/4K4 b - 1", "3d2c", 90},
      {"unpinned defender retakes", "8k/7g1/7p1/6S2/9/9/9/9/4K4 b - 1", "3d2c", 90 - 495},
      // The lance behind the pawn joins once the pawn has taken: White does not retake.
      {"lance behind the pawn", "k8/9/4g4/4s4/4P4/9/4L4/9/8K b - 1", "5e5d", 495},
      {"no lance behind the pawn", "k8/9/4g4/4s4/4P4/9/9/9/8K b - 1", "5e5d", 495 - 90},
      // The king cannot retake while the lance behind the rook still attacks the square.
      {"king does not retake", "4k4/4p4/9/9/4R4/9/9/9/4L3K b - 1", "5e5b+", 90},
      {"king retakes", "4k4/4p4/9/9/4R4/9/9/9/8K b - 1", "5e5b+", 90 - 990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPosition t(c.sfen);
    const Move m = legal_move(t.pos, c.move);
    ASSERT_NE(m, MOVE_NONE);
    expect_exchange_value(t.pos, m, c.value);
  }
}

TEST(StaticExchange, ShortcutsAndKingCapture) {
  TestPosition t("k8/9/9/9/9/4p4/4p4/4K4/9 b - 1");
  const Move king_takes = t.pos.to_move(make_move16(SQ_58, SQ_57));
  EXPECT_FALSE(t.pos.see_ge(king_takes, 0));   // the pawn on 5f retakes the king
  EXPECT_FALSE(t.pos.see_ge(king_takes, 91));  // more than the pawn is worth: no look at attackers
  EXPECT_TRUE(t.pos.see_ge(king_takes, -15000 + 90));
}

}  // namespace see_test
}  // namespace
}  // namespace engine
