/*
 * Sums the signed value of all squares, empty ones adding zero, then adds each kind's value times
 * the hand difference.
 */
#include "material.hpp"

#include "position.hpp"

namespace engine {

Value compute_material(const Position& pos) {
  Value v = 0;
  for (int sq = 0; sq < SQ_NB; ++sq)
    v += signed_piece_value[pos.board[sq]];
  for (int k = PAWN; k <= GOLD; ++k) {
    const Piece kind = static_cast<Piece>(k);
    v += piece_value[kind] * (hand_count(pos.hand[BLACK], kind) - hand_count(pos.hand[WHITE], kind));
  }
  return v;
}

}  // namespace engine
