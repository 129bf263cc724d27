// The attack tables shared by the lookups in bitboard.cpp and the builder in factory.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "shogi/bitboard.hpp"
#include "shogi/types.hpp"

namespace shogi::bitboard::internal {

inline constexpr std::size_t ROOK_ATTACK_COUNT = 0x79000;
inline constexpr std::size_t BISHOP_ATTACK_COUNT = 0x4f00;
// The kinds with fixed steps, in the order of their tables.
enum class Step : std::uint8_t { King, Gold, Silver, Knight, Pawn };
inline constexpr std::size_t STEP_COUNT = 5;

template <typename T>
using BySquare = std::array<T, Square::COUNT>;
template <typename T>
using ByColor = std::array<T, 2>;

struct Tables {
  BySquare<Bitboard> rook_masks{};
  BySquare<std::uint64_t> rook_offsets{};
  std::array<Bitboard, ROOK_ATTACK_COUNT> rook_attacks{};
  BySquare<Bitboard> bishop_masks{};
  BySquare<std::uint64_t> bishop_offsets{};
  std::array<Bitboard, BISHOP_ATTACK_COUNT> bishop_attacks{};
  ByColor<BySquare<std::array<Bitboard, 128>>> lance_attacks{};
  std::array<ByColor<BySquare<Bitboard>>, STEP_COUNT> step_attacks{};
  BySquare<BySquare<Bitboard>> between{};
};

// Filled once at start; read-only afterwards.
extern Tables tables;

// Bit k of the result is set when the k-th set bit of the mask's merged word (from the lowest) is also
// occupied. Masks never hold two squares at the same merged position, so nothing is lost.
constexpr std::uint64_t extract_index(Bitboard occupancy, Bitboard mask) {
  const std::uint64_t present = (occupancy.word(0) & mask.word(0)) | (occupancy.word(1) & mask.word(1));
  std::uint64_t rest = mask.merged();
  std::uint64_t result = 0;
  for (std::uint64_t bit = 1; rest != 0; bit <<= 1) {
    const std::uint64_t lowest = rest & (~rest + 1);
    if ((present & lowest) != 0) result |= bit;
    rest &= rest - 1;
  }
  return result;
}

// The file minus its squares on ranks a and i: what can block a lance.
constexpr Bitboard lance_file_mask(std::uint8_t file) {
  Bitboard mask;
  for (std::uint8_t rank = 1; rank < 8; ++rank)
    mask |= Bitboard::from_square(*Square::from_file_rank(file, rank));
  return mask;
}

}  // namespace shogi::bitboard::internal

namespace shogi::bitboard::factory {

// Computes every table from nothing but the board's geometry.
void build(internal::Tables& tables);

}  // namespace shogi::bitboard::factory
