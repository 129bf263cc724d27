// Consistency checks of a position: the refusal of positions read from outside, and the invariants the
// tests and self-tests check after moves.
#include "position.hpp"

namespace engine {

std::expected<void, PositionError> Position::validate() const {
  if (by_color[BLACK] & by_color[WHITE])
    return std::unexpected(PositionError{"Invalid position. Overlapping colours."});
  if (by_type[0] != (by_color[BLACK] | by_color[WHITE])) {
    return std::unexpected(PositionError{"Invalid position. Inconsistent occupancy."});
  }
  for (const Color c : {BLACK, WHITE}) {
    if ((by_type[KING] & by_color[c]).more_than_one()) {
      return std::unexpected(PositionError{"Invalid position. More than one king of a side."});
    }
  }
  // The piece numbers and the hand fields hold the standard set only.
  for (Piece kind = PAWN; kind <= GOLD; kind = static_cast<Piece>(kind + 1)) {
    Bitboard on_board = by_type[kind];
    if (kind != GOLD) on_board |= by_type[promoted(kind)];
    const int count = on_board.pop_count() + hand_count(hand[BLACK], kind) + hand_count(hand[WHITE], kind);
    if (count > HAND_MAX[kind])
      return std::unexpected(PositionError{"Invalid position. Too many pieces of a kind."});
  }
  // A king left in check by the side that just moved would be captured, not defended.
  if (attackers_to(side_to_move, king_square[~side_to_move])) {
    return std::unexpected(PositionError{"Invalid position. The side not to move is in check."});
  }
  return {};
}

bool Position::pos_is_ok() const {
  const Color us = side_to_move;
  if (st->hand != hand[us]) return false;
  if (st->checkers != attackers_to(~us, king_square[us])) return false;
  if (attackers_to(us, king_square[~us])) return false;
  if (by_type[0] != (by_color[BLACK] | by_color[WHITE]) || (by_color[BLACK] & by_color[WHITE])) return false;
  return !(st->checkers & by_color[us]);
}

}  // namespace engine
