/*
 * Tests the packed record in both directions: fixed byte strings pin the format, random games
 * check that packing and unpacking agree, and damaged records must be refused. Positions are
 * compared by their SFEN text, since that covers board, hands and side at once. Bad records are
 * made by patching king fields in a valid one or by writing bits directly with BitWriter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "board_test_support.hpp"
#include "packed_codec.hpp"

namespace engine {
namespace {
namespace packed_sfen_test {

using core_testing::TestPosition;

std::string hex(const PackedSfen& record) {
  std::string text;
  for (const uint8_t byte : record.data) {
    // Two hex digits and the terminating zero that snprintf adds.
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02x", byte);
    text += digits;
  }
  return text;
}

PackedSfen packed(std::string_view sfen) {
  TestPosition t(sfen);
  PackedSfen record;
  EXPECT_EQ(t.pos.to_packed_sfen(record), PACKED_SFEN_BITS) << sfen;
  return record;
}

TEST(PackedSfen, KnownRecords) {
  struct Case {
    const char* sfen;
    const char* bytes;
  };
  // The later cases lack some pieces, so their records also pin the filler codes, and the last one
  // adds pieces in hand.
  const Case cases[] = {
      {"lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -",
       "59a451220cab44fc2ca744385e89f0488457223ca744385689f858468930bc7e"},
      {"lns1kgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -",
       "59a451220cab44fc2ca744385e89f0480412e13925c2b14ac4c7324a8461bf7e"},
      {"lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGK4 w -",
       "59a451225825e2c72911bc1281447825c2734a846395888f659408436a6bbf7e"},
      {"lnsgk4/9/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGK4 w GBRgbr",
       "5924120189804440229008af44784e8970ac12611925c2701e9ffbfca6d4da5a"},
  };
  for (const Case& c : cases) {
    const PackedSfen record = packed(c.sfen);
    EXPECT_EQ(hex(record), c.bytes) << c.sfen;
    // Starting from another position shows that unpacking replaces what was there.
    TestPosition back(core_testing::HIRATE);
    ASSERT_EQ(back.pos.set_from_packed_sfen(record, &back.root), PACKED_SFEN_OK);
    TestPosition original(c.sfen);
    EXPECT_EQ(back.pos.sfen(-1), original.pos.sfen(-1));
    // The record has no field for the move number, so it comes back as 0.
    EXPECT_EQ(back.pos.game_ply, 0);
    EXPECT_TRUE(back.pos.pos_is_ok());
  }
}

// Positions along random games, and copies with pieces taken off the board, survive the round trip.
TEST(PackedSfen, RoundTripAlongRandomGames) {
  // The fixed seed makes the same games come up in each run, so a failure can be repeated.
  Xorshift64Star random(114514);
  for (int game = 0; game < 10; ++game) {
    TestPosition t(core_testing::HIRATE);
    for (int ply = 0; ply < 150; ++ply) {
      PackedSfen record;
      ASSERT_EQ(t.pos.to_packed_sfen(record), PACKED_SFEN_BITS);
      TestPosition back(core_testing::HIRATE);
      ASSERT_EQ(back.pos.set_from_packed_sfen(record, &back.root), PACKED_SFEN_OK) << t.pos.sfen(-1);
      ASSERT_EQ(back.pos.sfen(-1), t.pos.sfen(-1));

      // Take up to five non-king pieces off: their fillers take their place in the record.
      std::string thinned;
      {
        std::string sfen = t.pos.sfen(-1);
        TestPosition copy(sfen);
        int removed = 0;
        for (Square sq = SQ_11; sq < SQ_NB && removed < 5; ++sq) {
          const Piece pc = copy.pos.board[sq];
          if (pc == NO_PIECE || type_of(pc) == KING) continue;
          // Just the board array changes and the rest of the copy goes stale. That is enough,
          // because to_packed_sfen reads the board, the hands and the side to move.
          copy.pos.board[sq] = NO_PIECE;
          ++removed;
        }
        PackedSfen fewer;
        // The size must not change: a pawn's 4 bits on the board turn into 1 for the empty square
        // and 3 for the filler.
        ASSERT_EQ(copy.pos.to_packed_sfen(fewer), PACKED_SFEN_BITS);
        thinned = copy.pos.sfen(-1);
        TestPosition third(core_testing::HIRATE);
        ASSERT_EQ(third.pos.set_from_packed_sfen(fewer, &third.root), PACKED_SFEN_OK) << thinned;
        ASSERT_EQ(third.pos.sfen(-1), thinned);
      }

      const std::vector<Move> legal = core_testing::legal_moves(t.pos);
      if (legal.empty()) break;
      t.make(legal[random.next() % legal.size()]);
    }
  }
}

TEST(PackedSfen, PositionsTheRecordCannotHoldAreRefused) {
  // Without a king one more square needs a code: 257 bits, and nothing is written.
  TestPosition no_king("4k4/9/9/9/9/9/9/9/9 b - 1");
  PackedSfen record;
  // The pattern proves that the encoder clears the record on refusal, rather than leaving it as it
  // was.
  record.data.fill(0xaa);
  EXPECT_EQ(no_king.pos.to_packed_sfen(record), PACKED_SFEN_BITS + 1);
  EXPECT_EQ(record, PackedSfen{});
}

TEST(PackedSfen, RecordsNoWriterMakesAreRefused) {
  const PackedSfen valid = packed("lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -");
  // Bit 0 is the side to move, bits 1-7 hold Black's king and bits 8-14 White's, least significant
  // first. Each bit is cleared before it is set, because OR alone could not turn a 1 into a 0.
  auto with_kings = [&](uint32_t black_king, uint32_t white_king) {
    PackedSfen record = valid;
    for (int bit = 0; bit < 7; ++bit) {
      const int black_bit = 1 + bit;
      const int white_bit = 8 + bit;
      record.data[static_cast<size_t>(black_bit / 8)] &= static_cast<uint8_t>(~(1u << (black_bit % 8)));
      record.data[static_cast<size_t>(black_bit / 8)] |=
          static_cast<uint8_t>(((black_king >> bit) & 1u) << (black_bit % 8));
      record.data[static_cast<size_t>(white_bit / 8)] &= static_cast<uint8_t>(~(1u << (white_bit % 8)));
      record.data[static_cast<size_t>(white_bit / 8)] |=
          static_cast<uint8_t>(((white_king >> bit) & 1u) << (white_bit % 8));
    }
    return record;
  };

  // 19 pawns on the board, the rest of the record filled so that it ends exactly at bit 256.
  PackedSfen too_many_pawns;
  {
    packed::BitWriter writer(too_many_pawns.data.data());
    writer.write_bit(false);
    writer.write_bits(SQ_59, 7);
    writer.write_bits(SQ_51, 7);
    int pawns = 0;
    for (int sq = 0; sq < 81; ++sq) {
      if (sq == SQ_59 || sq == SQ_51) continue;
      // sq % 9 is the rank, so these are the three middle ranks: 27 squares, none with a king,
      // which leaves room for 19 pawns.
      if (pawns < 19 && sq % 9 >= 3 && sq % 9 <= 5) {
        writer.write_bits(0b01, 2);  // pawn
        writer.write_bits(0b00, 2);  // unpromoted, Black
        ++pawns;
      } else {
        writer.write_bit(false);
      }
    }
    // So far there are 15 bits for side and kings, 19 * 4 = 76 for pawns and 60 for empty squares,
    // 151 in all. The remaining 105 hold exactly 35 fillers of 3 bits, so the pawn count is the
    // one thing wrong. A filler is sent as 0 1 0: pawn, promoted, Black.
    while (writer.bits() + 3 <= PACKED_SFEN_BITS)
      writer.write_bits(0b010, 3);  // pawn fillers
    ASSERT_EQ(writer.bits(), PACKED_SFEN_BITS) << "the filler count must come out even";
  }

  PackedSfen all_ones;
  all_ones.data.fill(0xff);

  struct Case {
    const char* name;
    PackedSfen record;
  };
  // 82 is the smallest king value refused for its range, since 81 stands for no king.
  const Case cases[] = {
      {"king field above 81", with_kings(82, SQ_51)},
      {"both kings on one square", with_kings(SQ_55, SQ_55)},
      {"an all-zero record (both kings on 1a)", PackedSfen{}},
      {"codes running past the end", all_ones},
      {"more pawns than the game has", too_many_pawns},
  };
  for (const Case& c : cases) {
    // A new position for every case, so that one refused record cannot influence the next.
    TestPosition t(core_testing::HIRATE);
    EXPECT_EQ(t.pos.set_from_packed_sfen(c.record, &t.root), PACKED_SFEN_INVALID) << c.name;
  }
  // The unpatched record must still be accepted, which shows that the king cases fail because of
  // the patch.
  TestPosition t(core_testing::HIRATE);
  EXPECT_EQ(t.pos.set_from_packed_sfen(valid, &t.root), PACKED_SFEN_OK);
}

}  // namespace packed_sfen_test
}  // namespace
}  // namespace engine
