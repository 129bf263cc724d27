/*
 * Pins the exact numbers and texts behind the engine's shogi types, from squares and pieces up to
 * hands, packed moves and the move list. Many expectations are literals, so a changed bit layout
 * or enum order fails here even if the helper functions still agree with each other. The tests
 * share no state; the square indexes and piece codes checked first are the fields that the later
 * move encodings pack together.
 */
#include "types.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace engine {
namespace {
namespace types_test {

template <class T>
std::string text_of(T value) {
  std::ostringstream os;
  os << value;
  return os.str();
}

// Squares are numbered file by file, nine ranks to a file: index = file * 9 + rank, both counted
// from 0. SQ_77 is 6 * 9 + 6 = 60. In text the rank becomes a letter, so 60 reads "7g".
TEST(EngineTypes, ColoursFilesRanksAndSquares) {
  EXPECT_EQ(BLACK, 0);
  EXPECT_EQ(WHITE, 1);
  EXPECT_EQ(~BLACK, WHITE);
  EXPECT_EQ(~WHITE, BLACK);
  EXPECT_EQ(SQ_11, 0);
  EXPECT_EQ(SQ_19, 8);
  EXPECT_EQ(SQ_21, 9);
  EXPECT_EQ(SQ_55, 40);
  EXPECT_EQ(SQ_59, 44);
  EXPECT_EQ(SQ_99, 80);
  EXPECT_EQ(SQ_NB, 81);
  EXPECT_EQ(make_square(FILE_7, RANK_7), SQ_77);
  for (int s = 0; s < SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    EXPECT_EQ(file_of(sq), s / 9);
    EXPECT_EQ(rank_of(sq), s % 9);
  }
  // SQ_NB is checked apart from the loop because its rank breaks the formula: 81 % 9 is 0, but
  // rank_of must answer RANK_NB.
  EXPECT_EQ(file_of(SQ_NB), FILE_NB);
  EXPECT_EQ(rank_of(SQ_NB), RANK_NB);
  EXPECT_EQ(square_text(SQ_77), "7g");
  EXPECT_EQ(square_text(SQ_11), "1a");
  EXPECT_EQ(square_text(SQ_99), "9i");
}

// A code is the kind in the low four bits plus 16 for White. Promotion adds 8: BISHOP 5 becomes
// HORSE 13, and W_HORSE is 29. raw_type_of undoes the 8 but must leave GOLD alone.
TEST(EngineTypes, PieceCodes) {
  EXPECT_EQ(PAWN, 1);
  EXPECT_EQ(GOLD, 7);
  EXPECT_EQ(KING, 8);
  EXPECT_EQ(PRO_PAWN, 9);
  EXPECT_EQ(HORSE, 13);
  EXPECT_EQ(DRAGON, 14);
  EXPECT_EQ(GOLDS, 15);
  EXPECT_EQ(W_PAWN, 17);
  EXPECT_EQ(W_DRAGON, 30);
  EXPECT_EQ(type_of(W_HORSE), HORSE);
  EXPECT_EQ(color_of(W_HORSE), WHITE);
  EXPECT_EQ(color_of(B_DRAGON), BLACK);
  EXPECT_EQ(make_piece(WHITE, SILVER), W_SILVER);
  EXPECT_EQ(raw_type_of(B_PRO_PAWN), PAWN);
  EXPECT_EQ(raw_type_of(W_HORSE), BISHOP);
  EXPECT_EQ(raw_type_of(B_DRAGON), ROOK);
  EXPECT_EQ(raw_type_of(W_GOLD), GOLD);
  EXPECT_EQ(flip_color(B_LANCE), W_LANCE);
  EXPECT_EQ(promoted(W_ROOK), W_DRAGON);
  for (Piece k : {PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK})
    EXPECT_TRUE(can_promote(k));
  for (Piece k : {GOLD, KING, PRO_PAWN, HORSE, DRAGON})
    EXPECT_FALSE(can_promote(k));
}

// The table is indexed by code and covers all 32 five-bit values, even odd ones: 15 (GOLDS) prints
// "+G", and 16, White's bit without a kind, prints "+.".
TEST(EngineTypes, PieceTexts) {
  const char* expected[32] = {".",  "P",  "L",  "N",  "S",  "B",  "R",  "G",  "K",  "+P", "+L",
                              "+N", "+S", "+B", "+R", "+G", "+.", "p",  "l",  "n",  "s",  "b",
                              "r",  "g",  "k",  "+p", "+l", "+n", "+s", "+b", "+r", "+g"};
  for (int pc = 0; pc < 32; ++pc)
    EXPECT_EQ(text_of(static_cast<Piece>(pc)), expected[pc]) << pc;
  // A letter's position is its piece code: Black's kinds sit at 1 to 8, White's at 17 to 24, with
  // blanks elsewhere, hence 25 characters.
  EXPECT_EQ(PIECE_LETTERS, " PLNSBRGK        plnsbrgk");
  EXPECT_EQ(PIECE_LETTERS.size(), 25u);
  EXPECT_EQ(START_SFEN, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_EQ(START_SFEN.size(), 63u);
  EXPECT_EQ(ENTERING_KING_RULE_NAMES[0], "NoEnteringKing");
  EXPECT_EQ(ENTERING_KING_RULE_NAMES[5], "TryRule");
}

// A hand packs one counter per kind into 32 bits, with a guard bit above each. For the lance,
// shift 8 and mask 7 give unit 0x100 and guard 8 << 8 = 0x800. The loop rebuilds both combined
// masks from these rows.
TEST(EngineTypes, HandLayoutAndMasks) {
  struct Field {
    Piece kind;
    int shift;
    uint32_t mask, unit;
    int max;
  };
  const Field fields[] = {{PAWN, 0, 31, 0x1, 18},       {LANCE, 8, 7, 0x100, 4},
                          {KNIGHT, 12, 7, 0x1000, 4},   {SILVER, 16, 7, 0x10000, 4},
                          {BISHOP, 20, 3, 0x100000, 2}, {ROOK, 24, 3, 0x1000000, 2},
                          {GOLD, 28, 7, 0x10000000, 4}};
  uint32_t guards = 0, non_pawn = 0;
  for (const Field& f : fields) {
    EXPECT_EQ(HAND_SHIFT[f.kind], f.shift);
    EXPECT_EQ(HAND_MASK[f.kind], f.mask);
    EXPECT_EQ(HAND_UNIT[f.kind], f.unit);
    EXPECT_EQ(HAND_MAX[f.kind], f.max);
    // The field holds its maximum, and the bit above it is the guard.
    EXPECT_GE(static_cast<int>(f.mask), f.max);
    guards |= (f.mask + 1) << f.shift;
    if (f.kind != PAWN) non_pawn |= f.mask << f.shift;
    // Adding pieces one by one up to the maximum must leave the guard bits clear: 18 pawns make
    // 0x12, below the pawn guard 0x20.
    Hand h = HAND_ZERO;
    for (int i = 0; i < f.max; ++i)
      h = add_hand(h, f.kind);
    EXPECT_EQ(hand_count(h, f.kind), f.max);
    EXPECT_EQ(h, f.unit * static_cast<uint32_t>(f.max));
    EXPECT_EQ(h & HAND_BORROW_MASK, 0u);
    EXPECT_EQ(hand_count(sub_hand(h, f.kind), f.kind), f.max - 1);
  }
  EXPECT_EQ(HAND_BORROW_MASK, 0x84488820u);
  EXPECT_EQ(guards, HAND_BORROW_MASK);
  EXPECT_EQ(HAND_NON_PAWN_MASK, 0x73377700u);
  EXPECT_EQ(non_pawn, HAND_NON_PAWN_MASK);
  EXPECT_EQ(HAND_SHIFT[0], 0);
  EXPECT_EQ(HAND_UNIT[0], 0u);
}

// Superiority is a partial order over the counts of each kind, not a comparison of packed numbers:
// lance and gold (0x10000100) exceeds lance and two pawns (0x102) as a number, yet neither hand is
// superior.
TEST(EngineTypes, HandSuperiority) {
  const Hand one_lance = add_hand(HAND_ZERO, LANCE);
  const Hand two_lances = add_hand(one_lance, LANCE);
  const Hand pawns_no_gold = add_hand(add_hand(one_lance, PAWN), PAWN);
  const Hand gold = add_hand(one_lance, GOLD);
  EXPECT_TRUE(hand_is_equal_or_superior(one_lance, one_lance));
  EXPECT_TRUE(hand_is_equal_or_superior(two_lances, one_lance));
  EXPECT_FALSE(hand_is_equal_or_superior(one_lance, two_lances));
  EXPECT_FALSE(hand_is_equal_or_superior(pawns_no_gold, gold));
  EXPECT_FALSE(hand_is_equal_or_superior(gold, pawns_no_gold));
  EXPECT_TRUE(hand_is_equal_or_superior(add_hand(HAND_ZERO, PAWN, 18), add_hand(HAND_ZERO, PAWN, 17)));
  EXPECT_FALSE(hand_is_equal_or_superior(add_hand(HAND_ZERO, PAWN, 17), add_hand(HAND_ZERO, PAWN, 18)));
}

// Each kind held prints a blank and its character, and a single piece shows no count. The order is
// the printer's own: the loop adds gold first, but the text starts with the pawn.
TEST(EngineTypes, HandTexts) {
  EXPECT_EQ(text_of(HAND_ZERO), "");
  EXPECT_EQ(text_of(add_hand(add_hand(HAND_ZERO, PAWN, 3), SILVER)), " 歩3 銀");
  Hand all = HAND_ZERO;
  for (Piece k : {GOLD, ROOK, BISHOP, SILVER, KNIGHT, LANCE, PAWN})
    all = add_hand(all, k);
  EXPECT_EQ(text_of(all), " 歩 香 桂 銀 角 飛 金");
  EXPECT_EQ(text_of(add_hand(HAND_ZERO, PAWN, 18)), " 歩18");
}

// The low 7 bits hold the destination, the next 7 the origin, bit 14 marks a drop and bit 15 a
// promotion. A drop stores the piece kind in the origin field, here KNIGHT as 3 << 7.
TEST(EngineTypes, Move16Encoding) {
  EXPECT_EQ(make_move16(SQ_77, SQ_76), 59 + (60 << 7));
  EXPECT_EQ(make_move_promote16(SQ_33, SQ_32), 19 + (20 << 7) + 0x8000);
  EXPECT_EQ(make_move_drop(SQ_55, KNIGHT), 40 + (3 << 7) + 0x4000);
  const Move16 m = make_move_promote16(SQ_88, SQ_22);
  EXPECT_EQ(to_sq(m), SQ_22);
  EXPECT_EQ(from_sq(m), SQ_88);
  EXPECT_TRUE(is_promote(m));
  EXPECT_FALSE(is_drop(m));
  const Move16 d = make_move_drop(SQ_13, GOLD);
  EXPECT_TRUE(is_drop(d));
  EXPECT_EQ(move_dropped_piece(d), GOLD);
  EXPECT_EQ(to_sq(d), SQ_13);
}

// A special move repeats one number n in both square fields, which no real board move does: n + (n
// << 7) = n * 129 gives 0, 129, 258 and 387.
TEST(EngineTypes, SpecialMoves) {
  EXPECT_EQ(MOVE_NONE, 0u);
  EXPECT_EQ(MOVE_NULL, 129u);
  EXPECT_EQ(MOVE_RESIGN, 258u);
  EXPECT_EQ(MOVE_WIN, 387u);
  EXPECT_EQ(MOVE_DROP, 0x4000u);
  EXPECT_EQ(MOVE_PROMOTE, 0x8000u);
  for (Move m : {MOVE_NONE, MOVE_NULL, MOVE_RESIGN, MOVE_WIN}) {
    EXPECT_TRUE(is_special(m));
    EXPECT_EQ(from_sq(m), to_sq(m));
    EXPECT_FALSE(is_drop(m));
    EXPECT_FALSE(is_promote(m));
  }
  // Origin field 3 and destination 3, but the drop flag makes it a real move.
  const Move16 knight_drop = make_move_drop(static_cast<Square>(3), KNIGHT);
  EXPECT_EQ(from_sq(knight_drop), 3);
  EXPECT_EQ(to_sq(knight_drop), 3);
  EXPECT_FALSE(is_special(knight_drop));
  EXPECT_FALSE(is_special(make_move16(SQ_77, SQ_76)));
  EXPECT_EQ(to_usi_string(MOVE_NONE), "none");
  EXPECT_EQ(to_usi_string(MOVE_NULL), "null");
  EXPECT_EQ(to_usi_string(MOVE_RESIGN), "resign");
  EXPECT_EQ(to_usi_string(MOVE_WIN), "win");
}

// The 32-bit form adds the piece after the move, colour included, in bits 16 to 20. For a black
// pawn drop, 0x10000 + 0x4000 + (1 << 7) = 0x14080.
TEST(EngineTypes, Move32Encoding) {
  for (int s = 0; s < SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    EXPECT_EQ(make_move_drop(sq, PAWN, BLACK), static_cast<uint32_t>(s) + 0x14080u);
    EXPECT_EQ(make_move_drop(sq, GOLD, BLACK), static_cast<uint32_t>(s) + 0x74380u);
  }
  const Move m = make_move(SQ_77, SQ_76, B_PAWN);
  EXPECT_EQ(move16_of(m), make_move16(SQ_77, SQ_76));
  EXPECT_EQ(moved_after_piece(m), B_PAWN);
  EXPECT_EQ(m >> 21, 0u);
  const Move p = make_move_promote(SQ_24, SQ_23, W_SILVER);
  EXPECT_EQ(moved_after_piece(p), W_PRO_SILVER);
  // Promotion changes two fields: the flag 0x8000, and the piece code, which grows by 8, so 8 <<
  // 16 = 0x80000.
  EXPECT_EQ(p - make_move(SQ_24, SQ_23, W_SILVER), 0x8000u + 0x80000u);
  EXPECT_EQ(moved_after_piece(make_move_drop(SQ_55, ROOK, WHITE)), W_ROOK);
  EXPECT_EQ(to_usi_string(m), "7g7f");
  EXPECT_EQ(to_usi_string(make_move_promote16(SQ_36, SQ_37)), "3f3g+");
  EXPECT_EQ(to_usi_string(make_move_drop(SQ_36, PAWN, WHITE)), "P*3f");
}

TEST(EngineTypes, UsiMoveTextBothWays) {
  struct Case {
    std::string_view text;
    Move16 move;  // MOVE16_NONE: not a move text
  };
  const Case cases[] = {
      {"7g7f", make_move16(SQ_77, SQ_76)},
      {"8h2b+", make_move_promote16(SQ_88, SQ_22)},
      {"P*5e", make_move_drop(SQ_55, PAWN)},
      {"G*1i", make_move_drop(SQ_19, GOLD)},
      {"9a1i", make_move16(SQ_91, SQ_19)},
      // Invalid forms: too short, outside the files and ranks, a lower-case or unknown drop letter, a king
      // drop, trailing characters.
      {"", MOVE16_NONE},
      {"7g", MOVE16_NONE},
      {"0g7f", MOVE16_NONE},
      {"7g0f", MOVE16_NONE},
      {"7j7f", MOVE16_NONE},
      {"7g7z", MOVE16_NONE},
      {"p*5e", MOVE16_NONE},
      {"K*5e", MOVE16_NONE},
      {"X*5e", MOVE16_NONE},
      {"P*5j", MOVE16_NONE},
      {"7g7f=", MOVE16_NONE},
      {"7g7fxx", MOVE16_NONE},
      {"P*5e+", MOVE16_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_move16(c.text), c.move) << c.text;
    // Rejected texts all share one value, so only accepted ones can be turned back into their
    // text.
    if (c.move != MOVE16_NONE) {
      EXPECT_EQ(to_usi_string(c.move), c.text);
    }
  }
  // Every 16-bit value whose origin field equals its destination field is special; only four have a name.
  EXPECT_EQ(to_usi_string(0), "none");
  EXPECT_EQ(to_usi_string(129), "null");
  EXPECT_EQ(to_usi_string(258), "resign");
  EXPECT_EQ(to_usi_string(387), "win");
  EXPECT_EQ(to_usi_string(516), "");
  // Only the low 16 bits are read.
  EXPECT_EQ(to_usi_string(make_move_promote(SQ_24, SQ_23, B_SILVER)), "2d2c+");
}

// Moves are appended by writing through last and advancing it; size and contains must follow that
// pointer.
TEST(EngineTypes, MoveList) {
  MoveList list;
  EXPECT_EQ(list.size(), 0u);
  *list.last++ = make_move(SQ_77, SQ_76, B_PAWN);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.contains(make_move(SQ_77, SQ_76, B_PAWN)));
  EXPECT_FALSE(list.contains(MOVE_NONE));
  EXPECT_EQ(MAX_MOVES, 600);
}

}  // namespace types_test
}  // namespace
}  // namespace engine
