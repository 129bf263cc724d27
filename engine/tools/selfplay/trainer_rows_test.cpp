/*
 * Checks which records become training rows and where a row's fields lie. played() builds a
 * labelled record from an SFEN and a USI move, and the tests pass such records through trainer_row
 * to see whether a row comes back or what its bytes are.
 */
#include "trainer_rows.hpp"

#include <gtest/gtest.h>

#include "position.hpp"

namespace engine::training {
namespace {

// The result is fixed at 1 and the flags stay 0, so NOT_LABELLED does not interfere with the other
// filters.
TrainingRecord played(std::string_view sfen, std::string_view move, int16_t score) {
  StateInfo state{};
  Position pos;
  EXPECT_TRUE(pos.set(sfen, &state).has_value()) << sfen;
  TrainingRecord r;
  EXPECT_EQ(pos.to_packed_sfen(r.position), PACKED_SFEN_BITS);
  r.move = move16_of(pos.to_move(move));
  EXPECT_NE(r.move, MOVE16_NONE) << move;
  r.score = score;
  r.result = 1;
  return r;
}

TEST(TrainerRows, EachPositionIsKeptOrLeftOutAsItsKindSays) {
  struct Case {
    const char* name;
    TrainingRecord record;
    bool kept_in_all, kept_in_quiet;
  };
  // Each record left out of both kinds has one reason: the king's step out of check is quiet and
  // scores only -200, and 3000 sits exactly on DECIDED_SCORE.
  const Case cases[] = {
      {"a quiet move", played(START_SFEN, "7g7f", 40), true, true},
      {"a drop", played("4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5e", 0), true, true},
      {"a capture", played("4k4/9/9/4p4/4P4/9/9/9/4K4 b - 1", "5e5d", 10), true, false},
      {"a promoting capture", played("4k4/9/4p4/4R4/9/9/9/9/4K4 b - 1", "5d5c+", 500), true, false},
      {"in check", played("4k4/9/9/9/9/9/9/4r4/4K4 b - 1", "5i4i", -200), false, false},
      {"a decided score", played(START_SFEN, "2g2f", 3000), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trainer_row(c.record, Positions::NotInCheck).has_value(), c.kept_in_all) << c.name;
    EXPECT_EQ(trainer_row(c.record, Positions::QuietOnly).has_value(), c.kept_in_quiet) << c.name;
  }
}

TEST(TrainerRows, TheRowEndsWithTheScoreAndTheResultLittleEndian) {
  // A quiet move, so the row passes QuietOnly; negative values show the two's complement bytes.
  TrainingRecord r = played(START_SFEN, "7g7f", -2);
  r.result = -1;
  const auto row = trainer_row(r, Positions::QuietOnly);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->bytes[156], std::byte{0xfe});
  EXPECT_EQ(row->bytes[157], std::byte{0xff});
  EXPECT_EQ(row->bytes[158], std::byte{0xff});
  EXPECT_EQ(row->bytes[159], std::byte{0});
  // The side to move's own king square comes first: Black's king on 5i, index (5-1) x 9 + (9-1).
  EXPECT_EQ(std::to_integer<int>(row->bytes[0]) | std::to_integer<int>(row->bytes[1]) << 8, 44);
}

}  // namespace
}  // namespace engine::training
