// A set of board squares in two 64-bit words, and the attack tables that answer, by one lookup, which
// squares a piece of a kind and colour on a square reaches given the occupied squares.
//
//   shogi::Bitboard reach = shogi::bitboard::attacks(shogi::PieceType::Rook, shogi::Color::Black,
//                                                    *shogi::Square::from_sfen("2h"), occupied);
//   for (shogi::Square square : reach) visit(square);   // ascending square order
//
// Word 0 holds squares 0..62 (files 1 to 7) in bits 0..62; word 1 holds squares 63..80 (files 8 and 9) in
// bits 0..17. Every other bit is always 0. The tables are built once when the process starts, before
// any code of the program runs, and are read-only afterwards, so any thread may use them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "shogi/types.hpp"

namespace shogi {

class Bitboard {
 public:
  constexpr Bitboard() = default;
  constexpr Bitboard(std::uint64_t word0, std::uint64_t word1) : words_{word0, word1} {}

  // The set of one square; empty for a square above 80.
  static constexpr Bitboard from_square(Square square) {
    if (square.inner < 63) return Bitboard(std::uint64_t{1} << square.inner, 0);
    if (square.inner < Square::COUNT) return Bitboard(0, std::uint64_t{1} << (square.inner - 63));
    return Bitboard();
  }
  // Every one of the 81 squares.
  static constexpr Bitboard all() {
    return Bitboard((std::uint64_t{1} << 63) - 1, (std::uint64_t{1} << 18) - 1);
  }

  constexpr std::uint64_t word(std::size_t index) const { return words_[index]; }
  // Word 0 OR word 1: what index extraction reads.
  constexpr std::uint64_t merged() const { return words_[0] | words_[1]; }

  constexpr bool is_empty() const { return (words_[0] | words_[1]) == 0; }
  constexpr bool contains(Square square) const { return !(*this & from_square(square)).is_empty(); }
  constexpr void toggle(Square square) { *this ^= from_square(square); }
  constexpr int count() const { return std::popcount(words_[0]) + std::popcount(words_[1]); }
  // The lowest square of a non-empty set.
  constexpr Square first() const {
    if (words_[0] != 0) return Square{static_cast<std::uint8_t>(std::countr_zero(words_[0]))};
    return checked_square(63 + std::countr_zero(words_[1]));
  }

  constexpr Bitboard operator&(Bitboard other) const {
    return Bitboard(words_[0] & other.words_[0], words_[1] & other.words_[1]);
  }
  constexpr Bitboard operator|(Bitboard other) const {
    return Bitboard(words_[0] | other.words_[0], words_[1] | other.words_[1]);
  }
  constexpr Bitboard operator^(Bitboard other) const {
    return Bitboard(words_[0] ^ other.words_[0], words_[1] ^ other.words_[1]);
  }
  // The complement within the 81 squares.
  constexpr Bitboard operator~() const { return Bitboard(~words_[0], ~words_[1]) & all(); }
  constexpr Bitboard& operator&=(Bitboard other) { return *this = *this & other; }
  constexpr Bitboard& operator|=(Bitboard other) { return *this = *this | other; }
  constexpr Bitboard& operator^=(Bitboard other) { return *this = *this ^ other; }
  friend constexpr bool operator==(Bitboard, Bitboard) = default;

  // Iterates the squares of the set in ascending order.
  class Iterator {
   public:
    using value_type = Square;
    using difference_type = std::ptrdiff_t;
    constexpr Iterator() = default;
    constexpr Iterator(std::uint64_t word0, std::uint64_t word1) : rest_{word0, word1} {}
    constexpr Square operator*() const { return Bitboard(rest_[0], rest_[1]).first(); }
    constexpr Iterator& operator++() {
      if (rest_[0] != 0) {
        rest_[0] &= rest_[0] - 1;
      } else {
        rest_[1] &= rest_[1] - 1;
      }
      return *this;
    }
    constexpr Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend constexpr bool operator==(const Iterator&, const Iterator&) = default;

   private:
    std::array<std::uint64_t, 2> rest_{0, 0};
  };
  constexpr Iterator begin() const { return Iterator(words_[0], words_[1]); }
  constexpr Iterator end() const { return Iterator(); }

 private:
  // A bit above square 80 is a broken invariant: no operation of the library sets one.
  static constexpr Square checked_square(int index) {
    if (index >= Square::COUNT) std::abort();
    return Square{static_cast<std::uint8_t>(index)};
  }

  std::array<std::uint64_t, 2> words_{0, 0};
};

namespace bitboard {

// The nine squares of a file (index 0 is file 1) or of a rank (index 0 is rank a).
Bitboard file_mask(std::uint8_t file);
Bitboard rank_mask(std::uint8_t rank);
// The squares strictly ahead of a rank for a colour: ranks above it for Black, below it for White.
Bitboard forward_mask(Color color, std::uint8_t rank);

// Builds every computed table. Runs by itself at process start; calling it again does nothing.
void init_tables();

// The squares a piece of `piece_type` and `color` on `square` reaches with `occupied` as the occupied
// squares: the first occupied square of each sliding ray included, whoever holds it. The square's own
// occupant is not consulted. Empty for a square above 80.
Bitboard attacks(PieceType piece_type, Color color, Square square, Bitboard occupied);
// The squares strictly between two squares on one file, rank or diagonal; empty otherwise.
Bitboard between(Square a, Square b);

}  // namespace bitboard
}  // namespace shogi
