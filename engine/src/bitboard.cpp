/*
 * Picks attack sets at run time, by piece code or by direction, where the header's templates need
 * the piece at compile time. Step pieces read a per-square table and ignore occupancy. Sliders
 * stop at the first occupied square and include it, whichever side owns it.
 */
#include "bitboard.hpp"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& os, const Bitboard& b) {
  for (int r = 0; r < 9; ++r) {
    for (int f = 8; f >= 0; --f)
      os << (b.test(make_square(static_cast<File>(f), static_cast<Rank>(r))) ? " *" : " .");
    os << '\n';
  }
  return os << '\n';
}

Bitboard effects_from(Piece pc, Square s, const Bitboard& occ) {
  // GOLDS in the switch yields Black's gold steps, so White's group code needs its own test.
  if (pc == 31) return GOLD_EFFECT_BB[s][WHITE];  // the white GOLDS group code
  switch (pc) {
    case B_PAWN:
      return PAWN_EFFECT_BB[s][BLACK];
    case W_PAWN:
      return PAWN_EFFECT_BB[s][WHITE];
    case B_LANCE:
      return lance_attacks_bb<BLACK>(s, occ);
    case W_LANCE:
      return lance_attacks_bb<WHITE>(s, occ);
    case B_KNIGHT:
      return KNIGHT_EFFECT_BB[s][BLACK];
    case W_KNIGHT:
      return KNIGHT_EFFECT_BB[s][WHITE];
    case B_SILVER:
      return SILVER_EFFECT_BB[s][BLACK];
    case W_SILVER:
      return SILVER_EFFECT_BB[s][WHITE];
    case B_BISHOP:
    case W_BISHOP:
      return bishop_attacks_bb(s, occ);
    case B_ROOK:
    case W_ROOK:
      return rook_attacks_bb(s, occ);
    case B_GOLD:
    case B_PRO_PAWN:
    case B_PRO_LANCE:
    case B_PRO_KNIGHT:
    case B_PRO_SILVER:
    case GOLDS:
      return GOLD_EFFECT_BB[s][BLACK];
    case W_GOLD:
    case W_PRO_PAWN:
    case W_PRO_LANCE:
    case W_PRO_KNIGHT:
    case W_PRO_SILVER:
      return GOLD_EFFECT_BB[s][WHITE];
    case B_KING:
    case W_KING:
      return KING_EFFECT_BB[s];
    case B_HORSE:
    case W_HORSE:
      return bishop_attacks_bb(s, occ) | KING_EFFECT_BB[s];
    case B_DRAGON:
    case W_DRAGON:
      return rook_attacks_bb(s, occ) | KING_EFFECT_BB[s];
    default:
      return ZERO_BB;
  }
}

Bitboard ray_effect(Square s, Direction d, const Bitboard& occ) {
  switch (d) {
    // Squares of a file are adjacent bits that share bytes, so byte reversal could not order them.
    case DIR_UP:
      return lance_attacks_bb<BLACK>(s, occ);
    case DIR_DOWN:
      return lance_attacks_bb<WHITE>(s, occ);
    case DIR_UP_RIGHT:
    case DIR_RIGHT:
    case DIR_DOWN_RIGHT: {
      const Bitboard& m = DIRECTION_RAY_BB[d][s];
      // These rays run towards lower squares, so the nearest blocker is the highest bit, which a
      // decrement cannot find. Steps of 8 to 10 bits put each ray square in its own byte, so
      // reversing bytes makes it the lowest. The mask is stored reversed already.
      const Bitboard rev = occ.byte_reverse();
      uint64_t r0, r1;
      internal::reversal_ray(m.p[0], m.p[1], rev.p[0], rev.p[1], r0, r1);
      return Bitboard(r0, r1).byte_reverse();
    }
    default: {
      // Up and down have no row, hence the shift by 2: DIR_LEFT (6) reads row 4.
      const Bitboard& m = DIRECTION_RAY_BB[d - 2][s];
      uint64_t r0, r1;
      internal::reversal_ray(m.p[0], m.p[1], occ.p[0], occ.p[1], r0, r1);
      return {r0, r1};
    }
  }
}

}  // namespace engine
