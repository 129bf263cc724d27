#include "movegen.hpp"
#include "position.hpp"
#include "square_walk.hpp"

namespace engine {
namespace {

template <Color Us>
uint64_t perft_from(Position& pos, int depth) {
  Move moves[MOVE_BUFFER_SIZE];
  Move* const end = generate_legal(pos, moves);
  // The last ply is counted, not played.
  if (depth <= 1) return static_cast<uint64_t>(end - moves);

  uint64_t nodes = 0;
  StateInfo state;
  for (const Move* m = moves; m != end; ++m) {
    pos.do_move<Us>(*m, state, pos.gives_check(*m));
    if (depth == 2) {
      Move replies[MOVE_BUFFER_SIZE];
      nodes += static_cast<uint64_t>(generate_legal(pos, replies) - replies);
    } else {
      nodes += perft_from<~Us>(pos, depth - 1);
    }
    pos.undo_move<Us>(*m);
  }
  return nodes;
}

}  // namespace

uint64_t Position::perft(int depth) {
  return side_to_move == BLACK ? perft_from<BLACK>(*this, depth) : perft_from<WHITE>(*this, depth);
}

Bitboard Position::attacks_by(Color c, Piece kind) const {
  Bitboard attacks = ZERO_BB;
  each_square(by_type[kind] & by_color[c],
              [&](Square sq) { attacks |= effects_from(board[sq], sq, by_type[0]); });
  return attacks;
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
