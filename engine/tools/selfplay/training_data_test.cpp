/*
 * Checks the byte layout of a record and the marks that divide a file into games. record_of makes
 * records from a position and plain numbers; one test sends them through encode and decode, the
 * other writes two games with append_game and cuts the bytes at chosen lengths to see where
 * writing would resume.
 */
#include "training_data.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "position.hpp"

namespace engine::training {
namespace {

// The move is a bare number that is not checked against the position, so any 16-bit value can be
// tried.
TrainingRecord record_of(std::string_view sfen, int16_t score, uint16_t move, uint16_t ply, int8_t result) {
  std::deque<StateInfo> states(1);
  Position pos;
  EXPECT_TRUE(pos.set(sfen, &states.back()).has_value()) << sfen;
  TrainingRecord r;
  EXPECT_EQ(pos.to_packed_sfen(r.position), PACKED_SFEN_BITS);
  r.score = score;
  r.move = move;
  r.game_ply = ply;
  r.result = result;
  return r;
}

TEST(TrainingRecord, EveryFieldSurvivesTheRoundTripAtItsPlace) {
  // The extremes of int16 and uint16 would show a lost sign or upper byte; 0x1234 would show bytes
  // in the wrong order.
  const TrainingRecord cases[] = {
      record_of(START_SFEN, 0, 0, 1, 0),
      record_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", INT16_MIN, 0xffff, 65535, -1),
      record_of("4k4/9/4g4/9/4p4/9/9/9/4K4 b R2P 120", INT16_MAX, 0x1234, 120, 1),
  };
  for (const TrainingRecord& r : cases) {
    const auto bytes = encode(r);
    EXPECT_EQ(decode(bytes), r);
    // The documented places, little-endian.
    EXPECT_EQ(std::to_integer<int>(bytes[32]) | std::to_integer<int>(bytes[33]) << 8, static_cast<uint16_t>(r.score));
    EXPECT_EQ(std::to_integer<int>(bytes[34]) | std::to_integer<int>(bytes[35]) << 8, r.move);
    EXPECT_EQ(std::to_integer<int>(bytes[36]) | std::to_integer<int>(bytes[37]) << 8, r.game_ply);
    EXPECT_EQ(static_cast<int8_t>(std::to_integer<uint8_t>(bytes[38])), r.result);
    // The position unpacks to the one packed.
    StateInfo state{};
    Position back;
    EXPECT_EQ(back.set_from_packed_sfen(decode(bytes).position, &state), PACKED_SFEN_OK);
  }
}

TEST(TrainingRecord, GamesAreMarkedAndAnInterruptedFileResumesAfterItsLastWholeGame) {
  const TrainingRecord a = record_of(START_SFEN, 10, 1, 1, 1);
  const TrainingRecord b = record_of(START_SFEN, -10, 2, 2, -1);
  TrainingRecord random = b;
  random.flags = NOT_LABELLED | LAST_OF_GAME;  // a stale mark goes, the label's stays
  std::vector<std::byte> file;
  // Records 0 to 2 form the first game and record 3 the second, so the games end at bytes 120 and
  // 160.
  append_game(file, {a, random, a});
  append_game(file, {b});
  append_game(file, {});  // nothing to write
  const std::vector<TrainingRecord> read = decode_all(file);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].flags, FIRST_OF_GAME);
  EXPECT_EQ(read[1].flags, NOT_LABELLED);
  EXPECT_EQ(read[2].flags, LAST_OF_GAME);
  EXPECT_EQ(read[3].flags, FIRST_OF_GAME | LAST_OF_GAME);
  EXPECT_EQ(read[1].score, -10);

  struct Case {
    const char* name;
    size_t length;  // of the file's bytes
    uint64_t games;
    uint64_t bytes;
  };
  const size_t whole = file.size();
  // With 159 bytes the fourth record is torn, so the point falls back to byte 120; the first 80
  // bytes hold two records but no last mark, so nothing is kept.
  const Case cases[] = {
      {"empty", 0, 0, 0},
      {"two whole games", whole, 2, whole},
      {"a torn last record", whole - 1, 1, 3 * RECORD_BYTES},
      {"a game without its end", 2 * RECORD_BYTES, 0, 0},
      {"a torn record after a whole game", 3 * RECORD_BYTES + 7, 1, 3 * RECORD_BYTES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResumePoint point = find_resume_point(std::span(file).first(c.length));
    EXPECT_EQ(point.games, c.games);
    EXPECT_EQ(point.bytes, c.bytes);
    // decode_all counts whole records whether or not their game is finished: 80 bytes give 2 here,
    // though the point has 0 games.
    EXPECT_EQ(decode_all(std::span(file).first(c.length)).size(), c.length / RECORD_BYTES);
  }
}

}  // namespace
}  // namespace engine::training
