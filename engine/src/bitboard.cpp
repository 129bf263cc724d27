#include "bitboard.hpp"

#include <cstdlib>
#include <ostream>

namespace engine {

Bitboard SQUARE_BB[SQ_NB_PLUS1];
Bitboard PAWN_EFFECT_BB[SQ_NB_PLUS1][COLOR_NB];
Bitboard KNIGHT_EFFECT_BB[SQ_NB_PLUS1][COLOR_NB];
Bitboard SILVER_EFFECT_BB[SQ_NB_PLUS1][COLOR_NB];
Bitboard GOLD_EFFECT_BB[SQ_NB_PLUS1][COLOR_NB];
Bitboard KING_EFFECT_BB[SQ_NB_PLUS1];
Bitboard LANCE_REACH_BB[SQ_NB_PLUS1][COLOR_NB];
Bitboard BISHOP_REACH_BB[SQ_NB_PLUS1];
Bitboard ROOK_REACH_BB[SQ_NB_PLUS1];
Bitboard256 ROOK_RANK_RAYS[SQ_NB_PLUS1];
Bitboard256 BISHOP_RAYS[SQ_NB_PLUS1][2];
Bitboard DIRECTION_RAY_BB[6][SQ_NB_PLUS1];
uint8_t DIRECTION_BETWEEN[SQ_NB][SQ_NB_PLUS1];
uint16_t BETWEEN_INDEX[SQ_NB][SQ_NB_PLUS1];
Bitboard BETWEEN_BB[BETWEEN_BB_NB];

namespace {

Bitboard square_bit(int s) {
  return s < 63 ? Bitboard(1ULL << s, 0) : Bitboard(0, 1ULL << (s - 63));
}

// The squares reached from s stepping in direction d, s excluded.
Bitboard walk(int s, Direction d) {
  Bitboard b;
  uint32_t g = guarded_square(s);
  for (;;) {
    g = static_cast<uint32_t>(static_cast<int32_t>(g) + DIRECTION_STEP[d]);
    if (g & GUARD_BITS) break;
    b |= square_bit(static_cast<int>(g & 0xff));
  }
  return b;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Bitboard& b) {
  for (int r = 0; r < 9; ++r) {
    for (int f = 8; f >= 0; --f)
      os << (b.test(make_square(static_cast<File>(f), static_cast<Rank>(r))) ? " *" : " .");
    os << '\n';
  }
  return os << '\n';
}

void init_bitboard_tables() {
  // Directions between squares.
  for (int s = 0; s < SQ_NB; ++s)
    for (int d = 0; d < DIR_NB; ++d) {
      uint32_t g = guarded_square(s);
      for (;;) {
        g = static_cast<uint32_t>(static_cast<int32_t>(g) + DIRECTION_STEP[d]);
        if (g & GUARD_BITS) break;
        DIRECTION_BETWEEN[s][g & 0xff] = static_cast<uint8_t>(1 << d);
      }
    }

  for (int s = 0; s < SQ_NB; ++s)
    SQUARE_BB[s] = square_bit(s);
  SQUARE_BB[SQ_NB] = ZERO_BB;

  for (int s = 0; s < SQ_NB; ++s) {
    const Bitboard left = walk(s, DIR_LEFT), right = walk(s, DIR_RIGHT).byte_reverse();
    ROOK_RANK_RAYS[s] = Bitboard256(left.p[0], right.p[0], left.p[1], right.p[1]);
    const Bitboard ul = walk(s, DIR_UP_LEFT), ur = walk(s, DIR_UP_RIGHT).byte_reverse();
    const Bitboard dl = walk(s, DIR_DOWN_LEFT), dr = walk(s, DIR_DOWN_RIGHT).byte_reverse();
    BISHOP_RAYS[s][0] = Bitboard256(ul.p[0], ur.p[0], dl.p[0], dr.p[0]);
    BISHOP_RAYS[s][1] = Bitboard256(ul.p[1], ur.p[1], dl.p[1], dr.p[1]);
    constexpr Direction ray_dirs[6] = {DIR_UP_RIGHT, DIR_RIGHT, DIR_DOWN_RIGHT,
                                       DIR_UP_LEFT,  DIR_LEFT,  DIR_DOWN_LEFT};
    for (int i = 0; i < 6; ++i) {
      const Bitboard ray = walk(s, ray_dirs[i]);
      DIRECTION_RAY_BB[i][s] = i < 3 ? ray.byte_reverse() : ray;
    }
  }

  for (Color c : {BLACK, WHITE})
    for (int s = 0; s < SQ_NB; ++s) {
      const Square sq = static_cast<Square>(s);
      LANCE_REACH_BB[s][c] = FORWARD_RANKS_BB[c][rank_of(sq)] & FILE_BB[file_of(sq)];
      const bool last_rank = c == BLACK ? rank_of(sq) == RANK_1 : rank_of(sq) == RANK_9;
      PAWN_EFFECT_BB[s][c] = last_rank ? ZERO_BB : SQUARE_BB[c == BLACK ? s - 1 : s + 1];
    }

  for (int s = 0; s < SQ_NB; ++s) {
    const Square sq = static_cast<Square>(s);
    ROOK_REACH_BB[s] =
        LANCE_REACH_BB[s][BLACK] | LANCE_REACH_BB[s][WHITE] | walk(s, DIR_LEFT) | walk(s, DIR_RIGHT);
    KING_EFFECT_BB[s] = rook_attacks_bb(sq, ALL_BB) | bishop_attacks_bb(sq, ALL_BB);
    BISHOP_REACH_BB[s] =
        walk(s, DIR_UP_LEFT) | walk(s, DIR_UP_RIGHT) | walk(s, DIR_DOWN_LEFT) | walk(s, DIR_DOWN_RIGHT);
  }

  for (Color c : {BLACK, WHITE})
    for (int s = 0; s < SQ_NB; ++s) {
      const Square sq = static_cast<Square>(s);
      const auto lance = [&](Color lc, Square from) {
        return lc == BLACK ? lance_attacks_bb<BLACK>(from, ALL_BB) : lance_attacks_bb<WHITE>(from, ALL_BB);
      };
      const Bitboard front = lance(c, sq);
      KNIGHT_EFFECT_BB[s][c] = ZERO_BB;
      if (front) {
        const Square f = front.lsb();
        const Bitboard front2 = lance(c, f);
        if (front2) KNIGHT_EFFECT_BB[s][c] = bishop_attacks_bb(f, ALL_BB) & RANK_BB[rank_of(front2.lsb())];
      }
      SILVER_EFFECT_BB[s][c] = bishop_attacks_bb(sq, ALL_BB) | front;
      const Bitboard behind = lance(~c, sq);
      const Bitboard diagonal = behind ? bishop_attacks_bb(sq, ALL_BB).and_not(RANK_BB[rank_of(behind.lsb())])
                                       : bishop_attacks_bb(sq, ALL_BB);
      GOLD_EFFECT_BB[s][c] = rook_attacks_bb(sq, ALL_BB) | diagonal;
    }

  int counter = 1;
  for (int a = 0; a < SQ_NB; ++a)
    for (int b = a + 1; b < SQ_NB; ++b) {
      if (DIRECTION_BETWEEN[a][b] == 0) continue;
      const int df = std::abs(b / 9 - a / 9), dr = std::abs(b % 9 - a % 9);
      const int step = (b - a) / (df > dr ? df : dr);
      Bitboard between;
      for (int t = a + step; t != b; t += step)
        between |= SQUARE_BB[t];
      if (!between) continue;
      BETWEEN_BB[counter] = between;
      BETWEEN_INDEX[a][b] = static_cast<uint16_t>(counter);
      ++counter;
    }
  for (int a = 0; a < SQ_NB; ++a)
    for (int b = a + 1; b < SQ_NB; ++b)
      BETWEEN_INDEX[b][a] = BETWEEN_INDEX[a][b];
}

Bitboard effects_from(Piece pc, Square s, const Bitboard& occ) {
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
    case DIR_UP:
      return lance_attacks_bb<BLACK>(s, occ);
    case DIR_DOWN:
      return lance_attacks_bb<WHITE>(s, occ);
    case DIR_UP_RIGHT:
    case DIR_RIGHT:
    case DIR_DOWN_RIGHT: {
      const Bitboard& m = DIRECTION_RAY_BB[d][s];
      const Bitboard rev = occ.byte_reverse();
      uint64_t r0, r1;
      internal::reversal_ray(m.p[0], m.p[1], rev.p[0], rev.p[1], r0, r1);
      return Bitboard(r0, r1).byte_reverse();
    }
    default: {
      const Bitboard& m = DIRECTION_RAY_BB[d - 2][s];
      uint64_t r0, r1;
      internal::reversal_ray(m.p[0], m.p[1], occ.p[0], occ.p[1], r0, r1);
      return {r0, r1};
    }
  }
}

}  // namespace engine
