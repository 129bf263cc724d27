// The two sides of a shogi game.
//
//   shogi::Color side = shogi::Color::Black;
//   side = shogi::flip(side);  // White
#pragma once

#include <cstdint>

namespace shogi {

// Black (先手) moves first; White (後手) second. The values are the sides' indices.
enum class Color : std::uint8_t { Black = 0, White = 1 };

constexpr Color flip(Color color) {
  return color == Color::Black ? Color::White : Color::Black;
}

}  // namespace shogi
