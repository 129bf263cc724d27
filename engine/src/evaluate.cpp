#include "evaluate.hpp"

#include "position.hpp"

namespace engine {

int32_t compute_material(const Position& pos) {
  int32_t v = 0;
  for (int sq = 0; sq < SQ_NB; ++sq) {
    const Piece pc = pos.board[sq];
    if (pc == NO_PIECE) continue;
    const int32_t value = BOARD_PIECE_VALUE[type_of(pc)];
    v += color_of(pc) == BLACK ? value : -value;
  }
  for (int k = PAWN; k <= GOLD; ++k) {
    const Piece kind = static_cast<Piece>(k);
    v += BOARD_PIECE_VALUE[kind] * (hand_count(pos.hand[BLACK], kind) - hand_count(pos.hand[WHITE], kind));
  }
  return v;
}

}  // namespace engine
