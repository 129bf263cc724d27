// Value types of the board core's rules layer that the position's interface names: the repetition
// result and the 32-byte packed position record.
//
//   if (pos.is_repetition() == REPETITION_DRAW) ...
//   PackedSfen record; if (pos.to_packed_sfen(record) == PACKED_SFEN_BITS) store(record);
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "types.hpp"

namespace engine {

enum RepetitionState : int32_t {
  REPETITION_NONE = 0,      // no earlier occurrence within the window
  REPETITION_WIN = 1,       // equal hands, the opponent checked with every move since
  REPETITION_LOSE = 2,      // equal hands, the side to move checked with every move since
  REPETITION_DRAW = 3,      // equal hands, no perpetual check
  REPETITION_SUPERIOR = 4,  // the side to move now holds at least as much in hand, and more of something
  REPETITION_INFERIOR = 5,  // the side to move held at least as much then, and more of something
  REPETITION_NB = 6,
};

inline constexpr std::array<std::string_view, REPETITION_NB> REPETITION_NAMES = {
    "rep_none", "rep_win", "rep_lose", "rep_draw", "rep_sup", "rep_inf"};

inline constexpr int PACKED_SFEN_BYTES = 32;
inline constexpr int PACKED_SFEN_BITS = PACKED_SFEN_BYTES * 8;

// A position in exactly 256 bits: side, both king squares, Huffman codes of the other squares, the
// hands, and fillers for the absent pieces of the standard set. No ply and no entering-king rule.
struct PackedSfen {
  std::array<uint8_t, PACKED_SFEN_BYTES> data{};
  bool operator==(const PackedSfen&) const = default;
};

// Result codes of the packed reader.
inline constexpr int PACKED_SFEN_OK = 0;
inline constexpr int PACKED_SFEN_INVALID = 2;

}  // namespace engine
