/*
 * Lists the legal moves of a position and counts the leaves of its move tree to a given depth.
 * Each candidate from the attack sets and the hands is played on the caller's own position and
 * taken back at once, so make_move alone decides legality and the position ends as it began.
 */
#include "shogi/perft.hpp"

namespace shogi {
namespace {

void keep_if_legal(Position& position, const Move& move, std::vector<Move>& moves) {
  if (position.make_move(move)) {
    moves.push_back(move);
    (void)position.unmake_move();
  }
}

}  // namespace

std::vector<Move> legal_moves(Position& position) {
  std::vector<Move> moves;
  const Color mover = position.side_to_move();
  for (Square from : position.color_bb(mover)) {
    const PieceType kind = position.piece_at(from)->piece_type;
    const bool can_promote = promote(kind).has_value();
    for (Square to : position.attacks(from, mover, kind)) {
      // A plain move that would leave the piece stuck is tried too; make_move refuses it.
      keep_if_legal(position, Move::normal(from, to, false), moves);
      if (can_promote && (from.in_promotion_zone(mover) || to.in_promotion_zone(mover))) {
        keep_if_legal(position, Move::normal(from, to, true), moves);
      }
    }
  }
  const Bitboard empty = ~position.occupied();
  for (PieceType kind : HAND_PIECE_TYPES) {
    if (position.hand_count(mover, kind) == 0) continue;
    for (Square to : empty)
      keep_if_legal(position, Move::drop(to, kind), moves);
  }
  return moves;
}

std::uint64_t perft(Position& position, unsigned depth) {
  if (depth == 0) return 1;
  const std::vector<Move> moves = legal_moves(position);
  // These moves have already passed make_move, so the last ply is counted without playing them
  // again.
  if (depth == 1) return moves.size();
  std::uint64_t leaves = 0;
  for (const Move& move : moves) {
    (void)position.make_move(move);
    leaves += perft(position, depth - 1);
    (void)position.unmake_move();
  }
  return leaves;
}

}  // namespace shogi
