/*
 * Turns an extended square into debug text by trying the cell, then the hand, and taking the box
 * for whatever alternative is left.
 */
#include "src/shogi/extended_square.hpp"

namespace tavum::shogi {

std::string debug_text(const ExtendedSquare& square) {
  if (const auto* cell = std::get_if<::shogi::Square>(&square)) {
    return fmt::format("Square(Square {{ inner: {} }})", cell->inner);
  }
  if (const auto* hand = std::get_if<HandSquare>(&square)) {
    return fmt::format("Hand({}, {})", ::shogi::name(hand->color), hand->piece_type);
  }
  return fmt::format("Box({})", std::get<BoxSquare>(square).piece_type);
}

}  // namespace tavum::shogi
