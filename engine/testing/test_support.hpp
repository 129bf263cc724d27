// Shared helpers of the engine tests: piece steps walked one square at a time, and random occupancies.
#pragma once

#include <random>
#include <vector>

#include "bitboard.hpp"
#include "position.hpp"

namespace engine::testing {

struct Step {
  int file, rank;
};

// Steps of a Black piece (rank -1 is forward for Black); White's are mirrored in rank.
inline const std::vector<Step>& piece_steps(Piece kind) {
  static const std::vector<Step> none, pawn{{0, -1}}, knight{{-1, -2}, {1, -2}},
      silver{{0, -1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      gold{{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}},
      king{{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}};
  switch (kind) {
    case PAWN:
      return pawn;
    case KNIGHT:
      return knight;
    case SILVER:
      return silver;
    case GOLD:
    case PRO_PAWN:
    case PRO_LANCE:
    case PRO_KNIGHT:
    case PRO_SILVER:
      return gold;
    case KING:
    case HORSE:
    case DRAGON:
      return king;
    default:
      return none;
  }
}

inline const std::vector<Step>& piece_slides(Piece kind) {
  static const std::vector<Step> none, lance{{0, -1}}, bishop{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      rook{{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  switch (kind) {
    case LANCE:
      return lance;
    case BISHOP:
    case HORSE:
      return bishop;
    case ROOK:
    case DRAGON:
      return rook;
    default:
      return none;
  }
}

inline bool on_board(int f, int r) {
  return f >= 0 && f < 9 && r >= 0 && r < 9;
}
inline Square square_at(int f, int r) {
  return static_cast<Square>(f * 9 + r);
}
inline Bitboard square_set(int s) {
  return s < 63 ? Bitboard(1ULL << s, 0) : Bitboard(0, 1ULL << (s - 63));
}

// The squares attacked by piece pc (with colour) on s, walked one step at a time.
inline Bitboard reference_attacks(Piece pc, Square s, const Bitboard& occ) {
  Bitboard b;
  if (!is_ok(s) || type_of(pc) == NO_PIECE || pc == PIECE_WHITE) return b;
  const int dir = color_of(pc) == BLACK ? 1 : -1;
  const int f0 = s / 9, r0 = s % 9;
  Piece kind = type_of(pc);
  if (kind == GOLDS) kind = GOLD;
  for (const Step st : piece_steps(kind)) {
    const int f = f0 + st.file, r = r0 + st.rank * dir;
    if (on_board(f, r)) b |= square_set(f * 9 + r);
  }
  for (const Step st : piece_slides(kind)) {
    int f = f0 + st.file, r = r0 + st.rank * dir;
    while (on_board(f, r)) {
      b |= square_set(f * 9 + r);
      if (occ.test(square_at(f, r))) break;
      f += st.file;
      r += st.rank * dir;
    }
  }
  return b;
}

inline Bitboard random_occupancy(std::mt19937_64& rng) {
  // Sparse to dense: AND or OR of several draws.
  Bitboard b(rng(), rng());
  switch (rng() % 4) {
    case 0:
      b &= Bitboard(rng(), rng());
      break;
    case 1:
      b &= Bitboard(rng(), rng()) & Bitboard(rng(), rng());
      break;
    case 2:
      b |= Bitboard(rng(), rng());
      break;
    default:
      break;
  }
  return b & ALL_BB;
}

}  // namespace engine::testing
