#include "position.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.hpp"

namespace engine {
namespace {
namespace position_test {

constexpr std::string_view EMPTY_BOARD = "9/9/9/9/9/9/9/9/9";
constexpr std::string_view START_BOARD = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL";
constexpr std::string_view PAWN_ZONE_SFEN =
    "lnsgk1snl/1r4g2/p1ppppb1p/6pP1/7R1/2P6/P2PPPP1P/1SG6/LN2KGSNL b BP2p 21";

class EnginePosition : public ::testing::Test {
 protected:
  void set(std::string_view sfen) {
    auto r = pos.set(sfen, &state);
    ASSERT_TRUE(r.has_value()) << sfen << ": " << r.error().message;
  }
  std::string error_of(std::string_view sfen) {
    auto r = pos.set(sfen, &state);
    return r ? std::string("ok") : r.error().message;
  }

  Position pos;
  StateInfo state;
};

TEST_F(EnginePosition, ZobristKeysComeFromTheGenerator) {
  EXPECT_EQ(ZobristKeys::side, 0x909D1E2758B29699ULL);
  EXPECT_EQ(ZobristKeys::no_pawns, 0xC2B1AB598A3406E5ULL);
  // Outputs numbered from 1 after seeding: psq[pc][sq] is number 1 + 4((pc - 1) 81 + sq), hand[c][k] is
  // number 10045 + 4(7c + k - 1).
  std::vector<uint64_t> outputs(1);
  uint64_t x = 0x9897858E423554F8ULL;
  for (int i = 0; i < 10100; ++i) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    outputs.push_back(x * 0x2545F4914F6CDD1DULL);
  }
  for (int pc = 0; pc < PIECE_NB; ++pc)
    for (int sq = 0; sq <= SQ_NB; ++sq) {
      const uint64_t expected =
          pc == 0 || sq == SQ_NB ? 0 : outputs[static_cast<size_t>(1 + 4 * ((pc - 1) * 81 + sq))];
      ASSERT_EQ(ZobristKeys::psq[pc][sq], expected) << pc << " " << sq;
    }
  for (int c = 0; c < COLOR_NB; ++c)
    for (int k = 0; k < PIECE_RAW_NB; ++k) {
      const uint64_t expected = k == 0 ? 0 : outputs[static_cast<size_t>(10045 + 4 * (7 * c + k - 1))];
      EXPECT_EQ(ZobristKeys::hand[c][k], expected) << c << " " << k;
    }
  EXPECT_EQ(ZobristKeys::psq[B_PAWN][SQ_11], 0x18eb44a8969b4411ULL);
  EXPECT_EQ(ZobristKeys::psq[B_PAWN][SQ_12], 0x333fa588187734c2ULL);
  EXPECT_EQ(ZobristKeys::hand[BLACK][PAWN], 0x2af2b058bd369fb8ULL);
  EXPECT_EQ(ZobristKeys::hand[WHITE][GOLD], 0xcd6c69730de74593ULL);
}

TEST_F(EnginePosition, PieceNames) {
  EXPECT_EQ(PIECE_NAMES_JP[0], " 口");
  EXPECT_EQ(PIECE_NAMES_JP[1], " 歩");
  EXPECT_EQ(PIECE_NAMES_JP[14], " 龍");
  EXPECT_EQ(PIECE_NAMES_JP[16], " 王");
  EXPECT_EQ(PIECE_NAMES_JP[17], "^歩");
  EXPECT_EQ(PIECE_NAMES_JP[24], "^玉");
  EXPECT_EQ(PIECE_NAMES_JP[32], "^王");
}

TEST_F(EnginePosition, StartPositionRoundTrip) {
  set(START_SFEN);
  EXPECT_EQ(pos.sfen(pos.game_ply), START_SFEN);
  EXPECT_EQ(pos.sfen(-1), std::string(START_BOARD) + " b -");
  EXPECT_EQ(pos.game_ply, 1);
  EXPECT_EQ(pos.side_to_move, BLACK);
  EXPECT_EQ(pos.king_square[BLACK], SQ_59);
  EXPECT_EQ(pos.king_square[WHITE], SQ_51);
  EXPECT_EQ(pos.board[SQ_77], B_PAWN);
  EXPECT_EQ(pos.board[SQ_22], W_BISHOP);
  EXPECT_EQ(pos.pieces().pop_count(), 40);
  EXPECT_EQ(pos.pieces(BLACK).pop_count(), 20);
  EXPECT_EQ(pos.pieces(GOLDS), pos.pieces(GOLD));
  EXPECT_EQ(pos.pieces(HDK), pos.pieces(KING));
  EXPECT_FALSE(pos.in_check());
  EXPECT_EQ(pos.entering_king_rule, EKR_NONE);
  EXPECT_EQ(state.material, 0);
  EXPECT_EQ(state.previous, nullptr);
  // The evaluation fills the accumulator on its first call; set() leaves both flags clear.
  EXPECT_EQ(state.accumulator.value_valid, 0);
  EXPECT_EQ(state.accumulator.sums_valid, 0);
  // Kings have fixed numbers; the other pieces are numbered in reading order within their kind.
  EXPECT_EQ(pos.piece_list.number_by_square[SQ_59], PIECE_NUMBER_BKING);
  EXPECT_EQ(pos.piece_list.number_by_square[SQ_51], PIECE_NUMBER_WKING);
  EXPECT_EQ(pos.piece_list.number_by_square[SQ_91], 18);  // the first lance read
  EXPECT_EQ(pos.piece_list.number_by_square[SQ_93], 0);   // the first pawn read
  EXPECT_EQ(pos.piece_list.black_view[0], FEATURE_BASE_BOARD[W_PAWN].black_view + SQ_93);
  EXPECT_EQ(pos.piece_list.white_view[0], FEATURE_BASE_BOARD[W_PAWN].white_view + 80 - SQ_93);
}

// The evaluation of these positions with the material network is in nnue/nnue_evaluate_test.cpp.
TEST_F(EnginePosition, MaterialBalance) {
  // Black has a rook in hand, White a gold and a pawn more on the board: 990 - 540 - 90.
  set("4k4/9/4g4/9/4p4/9/9/9/4K4 w R 1");
  EXPECT_EQ(state.material, 990 - 540 - 90);
  EXPECT_EQ(compute_material(pos), state.material);
  set("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1");
  EXPECT_EQ(state.material, 2 * 990 + 2 * 855 + 4 * (540 + 495 + 405 + 315) + 18 * 90);
  set("+P+P+P+P+P+P+P+P+P/+P+P+P+P+P+P+P+P+P/+R+R+B+BGGGG1/+S+S+S+S+N+N+N+N1/+L+L+L+L5/9/9/9/4K4 b - 1");
  EXPECT_EQ(state.material, 38040);
}

TEST_F(EnginePosition, NewPositionHasNoRuleYet) {
  Position fresh;
  EXPECT_EQ(fresh.entering_king_rule, EKR_NULL);
}

TEST_F(EnginePosition, FlippedSfen) {
  set(PAWN_ZONE_SFEN);
  EXPECT_EQ(pos.sfen(21), PAWN_ZONE_SFEN);
  EXPECT_EQ(pos.flipped_sfen(21), "lnsgk2nl/6gs1/p1pppp2p/6p2/1r7/1pP6/P1BPPPP1P/2G4R1/LNS1KGSNL w 2Pbp 21");
  EXPECT_EQ(pos.flipped_sfen(-1), "lnsgk2nl/6gs1/p1pppp2p/6p2/1r7/1pP6/P1BPPPP1P/2G4R1/LNS1KGSNL w 2Pbp");
}

TEST_F(EnginePosition, HandsAndPly) {
  set(std::string(START_BOARD) + " b -");  // no ply
  EXPECT_EQ(pos.game_ply, 0);
  set(std::string(EMPTY_BOARD) + " w 0P1L10p-");
  EXPECT_EQ(hand_count(pos.hand[BLACK], PAWN), 1);
  EXPECT_EQ(hand_count(pos.hand[BLACK], LANCE), 1);
  EXPECT_EQ(hand_count(pos.hand[WHITE], PAWN), 10);
  EXPECT_EQ(pos.game_ply, 0);
  EXPECT_EQ(pos.side_to_move, WHITE);
  EXPECT_EQ(state.hand, pos.hand[WHITE]);
  set(std::string(EMPTY_BOARD) + " b RB2G3S4N4L18P 77 trailing words");
  EXPECT_EQ(pos.game_ply, 77);
  EXPECT_EQ(pos.sfen(-1), std::string(EMPTY_BOARD) + " b RB2G3S4N4L18P");
  set(std::string(EMPTY_BOARD) + " b r2b 5");
  EXPECT_EQ(pos.sfen(5), std::string(EMPTY_BOARD) + " b r2b 5");
  // Hand pieces get numbers after the board's, and their features by ordinal in the hand.
  EXPECT_EQ(pos.piece_list.number_by_hand_index[FEATURE_BASE_HAND[WHITE][ROOK].black_view], 36);
  EXPECT_EQ(pos.piece_list.number_by_hand_index[FEATURE_BASE_HAND[WHITE][BISHOP].black_view + 1], 35);
  EXPECT_EQ(pos.piece_list.white_view[35], FEATURE_BASE_HAND[WHITE][BISHOP].white_view + 1);
  // Empty runs at the end of a rank are written before "/".
  set("4k4/9/9/9/9/9/9/9/4K3P b - 1");
  EXPECT_EQ(pos.sfen(1), "4k4/9/9/9/9/9/9/9/4K3P b - 1");
  set("+P+L+N+S+B+R+p+l+n/9/9/9/9/9/9/9/+s+b+r6 b - 1");
  EXPECT_EQ(pos.sfen(1), "+P+L+N+S+B+R+p+l+n/9/9/9/9/9/9/9/+s+b+r6 b - 1");
  EXPECT_EQ(pos.board[SQ_91], B_PRO_PAWN);
  EXPECT_EQ(pos.board[SQ_41], B_DRAGON);
}

TEST_F(EnginePosition, MissingKingIsAccepted) {
  set("4k4/9/9/9/9/9/9/9/9 b R 1");
  EXPECT_EQ(pos.king_square[BLACK], SQ_NB);
  EXPECT_FALSE(pos.in_check());
  EXPECT_FALSE(state.blockers_for_king[BLACK]);
  set("4k4/9/9/9/4r4/9/9/9/9 w - 1");
  // White to move: Black's king is missing, so White's check squares are all empty.
  for (int k = PAWN; k <= DRAGON; ++k)
    EXPECT_FALSE(state.check_squares[k]) << k;
  EXPECT_FALSE(state.pinners[WHITE]);
}

TEST_F(EnginePosition, SfenErrors) {
  const std::string full = std::string(START_BOARD);
  const std::string kings = "4k4/9/9/9/9/9/9/9/4K4";
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"", "Invalid SFEN. Unexpected end of stream."},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN", "Invalid SFEN. Unexpected end of stream."},
      {"9/9/9/9/9/9/9/9/8+", "Invalid SFEN. Unexpected end of stream."},
      {full, "Invalid SFEN. Unexpected end of stream."},
      {full + " ", "Invalid SFEN. Unexpected end of stream."},
      {full + " b ", "Invalid SFEN. Unexpected end of stream."},
      {"0", "Invalid SFEN. Invalid number of squares to skip."},
      {"+0", "Invalid SFEN. Invalid number of squares to skip."},
      {"55", "Invalid SFEN. Invalid file reached."},
      {"9k", "Invalid SFEN. Invalid file reached."},
      {"8+2", "Invalid SFEN. Invalid file reached."},
      {"9+P", "Invalid SFEN. Invalid file reached."},
      {"9+G", "Invalid SFEN. Invalid file reached."},
      {"8+1", "Invalid SFEN. Unexpected promoted marker."},
      {"9+/", "Invalid SFEN. Unexpected promoted marker."},
      {"++", "Invalid SFEN. Unexpected promoted marker."},
      {"9/9/9/9/9/9/9/9/9+ b - 1", "Invalid SFEN. Unexpected promoted marker."},
      {"8/", "Invalid SFEN. Trying to end rank when not at the end of it."},
      {"8+/", "Invalid SFEN. Trying to end rank when not at the end of it."},
      {"9/9/9/9/9/9/9/9/9/", "Invalid SFEN. Invalid rank reached."},
      {"9/9/9/9/9/9/9/9/9+/", "Invalid SFEN. Invalid rank reached."},
      {"+G", "Invalid SFEN. Invalid promoted piece."},
      {"+k", "Invalid SFEN. Invalid promoted piece."},
      {"x", "Invalid SFEN. Invalid piece: x"},
      {"+x", "Invalid SFEN. Invalid piece: x"},
      {"9+x", "Invalid SFEN. Invalid piece: x"},
      {" " + full + " b - 1", "Invalid SFEN. Board state encoding ended but cursor not at end."},
      {"8+ b - 1", "Invalid SFEN. Board state encoding ended but cursor not at end."},
      {"9/9 b - 1", "Invalid SFEN. Board state encoding ended but cursor not at end."},
      {full + "  b - 1", "Invalid SFEN. Invalid side to move:  "},
      {full + " x - 1", "Invalid SFEN. Invalid side to move: x"},
      {full + " b", "Invalid SFEN. Expected whitespace after side to move."},
      {full + " bx - 1", "Invalid SFEN. Expected whitespace after side to move."},
      {full + " b K 1", "Invalid SFEN. Invalid hand piece: K"},
      {kings + " b Px 1", "Invalid SFEN. Invalid hand piece: x"},
      {full + " b 2 1", "Invalid SFEN. Missing hand piece after count."},
      {full + " b 2", "Invalid SFEN. Missing hand piece after count."},
      {kings + " b P2-", "Invalid SFEN. Missing hand piece after count."},
      // More pieces than the game has, an absurd count, two kings of a colour.
      {full + " b P 1", "Invalid SFEN. Too many pieces of a kind: P"},
      {full + " b 2b 1", "Invalid SFEN. Too many pieces of a kind: b"},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/4+R4/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
       "Invalid SFEN. Too many pieces of a kind: R"},
      // The first piece beyond the limit is named: here the fifth gold read.
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/4g4/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
       "Invalid SFEN. Too many pieces of a kind: G"},
      {std::string(EMPTY_BOARD) + " b 19P 1", "Invalid SFEN. Invalid hand count."},
      {std::string(EMPTY_BOARD) + " b 99999999999999999999P 1", "Invalid SFEN. Invalid hand count."},
      {std::string(EMPTY_BOARD) + " b 18P1p 1", "Invalid SFEN. Too many pieces of a kind: p"},
      {"4k4/9/9/9/9/9/9/9/3KK4 b - 1", "Invalid SFEN. Too many kings: K"},
      {"4k3k/9/9/9/9/9/9/9/4K4 b - 1", "Invalid SFEN. Too many kings: k"},
      // A move number that is present must be a number sfen() can write back.
      {full + " b - -5", "Invalid SFEN. Invalid move number."},
      {full + " b - -0", "Invalid SFEN. Invalid move number."},
      {full + " b - +5", "Invalid SFEN. Invalid move number."},
      {full + " b - x", "Invalid SFEN. Invalid move number."},
      {full + " b - 12x", "Invalid SFEN. Invalid move number."},
      {full + " b - 1000000000", "Invalid SFEN. Invalid move number."},
      {full + " b - " + std::string(1000, '9'), "Invalid SFEN. Invalid move number."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(c.text), c.message) << '"' << c.text << '"';
  // The limits themselves are accepted: one king each, 18 pawns, a full set.
  EXPECT_EQ(error_of("4k4/9/9/9/9/9/9/9/4K4 b 18P 1"), "ok");
  EXPECT_EQ(error_of("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L9P9p 1"), "ok");
  EXPECT_EQ(error_of(full + " b - 999999999"), "ok");
  EXPECT_EQ(pos.sfen(pos.game_ply), full + " b - 999999999");
  EXPECT_EQ(error_of(full + " b - 007"), "ok");
  EXPECT_EQ(pos.game_ply, 7);
  // A position read without a move number is written with 0, which reads back.
  EXPECT_EQ(error_of(full + " b -"), "ok");
  EXPECT_EQ(error_of(pos.sfen(pos.game_ply)), "ok");
  EXPECT_EQ(pos.game_ply, 0);
}

TEST_F(EnginePosition, KeysFromScratch) {
  set(START_SFEN);
  uint64_t board_key = 0, material_key = 0;
  for (int s = 0; s < SQ_NB; ++s)
    if (pos.board[s] != NO_PIECE) {
      board_key ^= ZobristKeys::psq[pos.board[s]][s];
      material_key += ZobristKeys::psq[pos.board[s]][8];
    }
  EXPECT_EQ(state.board_key, board_key);
  EXPECT_EQ(state.material_key, material_key);
  EXPECT_EQ(state.hand_key, 0u);
  EXPECT_EQ(pos.key(), board_key);
  // White to move flips the side key only; a pawn in hand adds its hand key.
  const uint64_t black_key = state.board_key;
  set(std::string(START_BOARD) + " w - 1");
  EXPECT_EQ(state.board_key, black_key ^ ZobristKeys::side);
  set("4k4/9/9/9/9/9/9/9/4K4 w P 1");
  EXPECT_EQ(state.hand_key, ZobristKeys::hand[BLACK][PAWN]);
  set("4k4/9/9/9/9/9/9/9/4K4 w 3p 1");
  EXPECT_EQ(state.hand_key, 3 * ZobristKeys::hand[WHITE][PAWN]);
  // The material key depends on which pieces stand, not where.
  set("4k4/9/9/9/9/9/9/9/4K3P b - 1");
  const uint64_t m1 = state.material_key;
  set("4k4/9/9/P8/9/9/9/9/K8 b - 1");
  EXPECT_EQ(state.material_key, m1);
  EXPECT_NE(state.pawn_key, ZobristKeys::no_pawns);
  set("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  EXPECT_EQ(state.pawn_key, ZobristKeys::no_pawns);
  EXPECT_EQ(state.minor_piece_key, 0u);
  EXPECT_EQ(state.non_pawn_key[BLACK], ZobristKeys::psq[B_KING][SQ_59]);
}

TEST_F(EnginePosition, CheckInformation) {
  // White rook on 5a pins the Black gold on 5e to the king on 5i; a White bishop on 1e is blocked by two
  // pieces.
  set("4r4/9/9/9/4G4/9/2P6/9/4K4 b - 1");
  EXPECT_EQ(state.blockers_for_king[BLACK], SQUARE_BB[SQ_55]);
  EXPECT_EQ(state.pinners[WHITE], SQUARE_BB[SQ_51]);
  EXPECT_FALSE(state.pinners[BLACK]);
  // A White piece between a Black slider and the White king is a blocker, but pins nothing of White's.
  set("4k4/9/4p4/9/4R4/9/9/9/K8 b - 1");
  EXPECT_EQ(state.blockers_for_king[WHITE], SQUARE_BB[SQ_53]);
  EXPECT_EQ(state.pinners[BLACK], SQUARE_BB[SQ_55]);
  set("4k4/9/4p4/4p4/4R4/9/9/9/K8 b - 1");
  EXPECT_FALSE(state.blockers_for_king[WHITE]);
  EXPECT_FALSE(state.pinners[BLACK]);
  set("4k4/9/9/9/4L4/9/9/9/K8 b - 1");
  EXPECT_FALSE(state.blockers_for_king[WHITE]);
  EXPECT_EQ(state.check_squares[LANCE],
            SQUARE_BB[SQ_52] | SQUARE_BB[SQ_53] | SQUARE_BB[SQ_54] | SQUARE_BB[SQ_55]);
  EXPECT_FALSE(state.check_squares[KING]);
  // White to move: a White lance checks the Black king from the rank-a side, up to the first piece.
  set("4k4/9/4p4/9/9/9/9/9/4K4 w - 1");
  Bitboard lance;
  for (Square s : {SQ_58, SQ_57, SQ_56, SQ_55, SQ_54, SQ_53})
    lance |= SQUARE_BB[s];
  EXPECT_EQ(state.check_squares[LANCE], lance);
  EXPECT_EQ(state.check_squares[PAWN], SQUARE_BB[SQ_58]);
  EXPECT_EQ(state.check_squares[HORSE], state.check_squares[BISHOP] | KING_EFFECT_BB[SQ_59]);
}

}  // namespace position_test
}  // namespace
}  // namespace engine
