#include "position.hpp"

namespace engine {
namespace {

// Pieces that attack along direction d from the exchange square.
Bitboard line_attackers(const Position& pos, int d) {
  switch (d) {
    case DIR_UP:
      return pos.by_type[ROOK_DRAGON] | (pos.by_type[LANCE] & pos.by_color[WHITE]);
    case DIR_DOWN:
      return pos.by_type[ROOK_DRAGON] | (pos.by_type[LANCE] & pos.by_color[BLACK]);
    case DIR_RIGHT:
    case DIR_LEFT:
      return pos.by_type[ROOK_DRAGON];
    default:
      return pos.by_type[BISHOP_HORSE];
  }
}

struct ExchangeKind {
  Piece kind;
  Value value;
};

// The capture order: cheapest first, except that the rook goes before the horse.
constexpr ExchangeKind EXCHANGE_ORDER[] = {{PAWN, 90},    {LANCE, 315}, {KNIGHT, 405},
                                           {SILVER, 495}, {GOLDS, 540}, {BISHOP, 855},
                                           {ROOK, 990},   {HORSE, 945}, {DRAGON, 1395}};

}  // namespace

bool Position::see_ge(Move m, Value threshold) const {
  const Square to = to_sq(m);
  Value swap = piece_value[board[to]] - threshold;
  if (swap < 0) return false;

  const Piece mover = is_drop(m) ? move_dropped_piece(m) : board[from_sq(m)];
  swap = piece_value[mover] - swap;
  if (swap <= 0) return true;

  // With the origin gone, sliders behind the mover see the square at once; toggling the
  // destination changes no attack on it.
  Bitboard occupied = by_type[0] ^ SQUARE_BB[to];
  if (!is_drop(m)) occupied = occupied.and_not(SQUARE_BB[from_sq(m)]);
  Bitboard attackers = all_attackers_to(to, occupied);
  Color stm = side_to_move;
  int res = 1;

  while (true) {
    stm = ~stm;
    attackers &= occupied;
    Bitboard own = attackers & by_color[stm];
    if (!own) break;
    // Pinned pieces stay out while the pinning slider is still on the board.
    if (st->pinners[~stm] & occupied) {
      own = own.and_not(st->blockers_for_king[stm]);
      if (!own) break;
    }
    res ^= 1;

    bool captured = false;
    for (const ExchangeKind& entry : EXCHANGE_ORDER) {
      const Bitboard of_kind = own & by_type[entry.kind];
      if (!of_kind) continue;
      swap = entry.value - swap;
      if (swap < res) return res != 0;
      const Square s = of_kind.lsb();
      occupied ^= SQUARE_BB[s];
      if (entry.kind != KNIGHT) {
        const int d = std::countr_zero(static_cast<unsigned>(direction_between(to, s)));
        attackers |= ray_effect(to, static_cast<Direction>(d), occupied) & line_attackers(*this, d);
      }
      captured = true;
      break;
    }
    if (!captured) {
      // Only the king is left: it cannot take into a square the other side still attacks.
      return (attackers.and_not(by_color[stm]) ? res ^ 1 : res) != 0;
    }
  }
  return res != 0;
}

}  // namespace engine
