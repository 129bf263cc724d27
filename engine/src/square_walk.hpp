// Small helpers for walking bitboards in the generators and the mate search.
//
//   each_square(targets, [&](Square to) { *list++ = make_move(from, to, piece); });
//   each_square_until(candidates, [&](Square s) { return is_escape(s); });  // stops at the first true
#pragma once

#include <bit>
#include <cstdint>

#include "bitboard.hpp"

namespace engine {

// Visits the squares in ascending order: word 0 first, then word 1.
template <class Visit>
inline void each_square(const Bitboard& b, Visit&& visit) {
  for (uint64_t word = b.p[0]; word != 0; word &= word - 1)
    visit(static_cast<Square>(std::countr_zero(word)));
  for (uint64_t word = b.p[1]; word != 0; word &= word - 1)
    visit(static_cast<Square>(63 + std::countr_zero(word)));
}

// As each_square, but stops as soon as `visit` returns true; returns whether it did.
template <class Visit>
inline bool each_square_until(const Bitboard& b, Visit&& visit) {
  for (uint64_t word = b.p[0]; word != 0; word &= word - 1) {
    if (visit(static_cast<Square>(std::countr_zero(word)))) return true;
  }
  for (uint64_t word = b.p[1]; word != 0; word &= word - 1) {
    if (visit(static_cast<Square>(63 + std::countr_zero(word)))) return true;
  }
  return false;
}

inline bool any(const Bitboard& b) {
  return static_cast<bool>(b);
}
inline Bitboard and_not(const Bitboard& a, const Bitboard& b) {
  return a.and_not(b);
}

}  // namespace engine
