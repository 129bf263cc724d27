// Attacks, pawn-drop rules, pseudo-legality, legality, the check test and the conversion of moves from
// outside.
#include <iostream>

#include "position.hpp"
#include "square_walk.hpp"
#include "util/process.hpp"

namespace engine {

// A piece of colour C attacks sq exactly when it stands where a piece of its kind, of the other colour,
// would attack from sq.
template <Color C>
Bitboard Position::attackers_to(Square sq, const Bitboard& occupied) const {
  constexpr Color e = ~C;
  return ((by_type[PAWN] & PAWN_EFFECT_BB[sq][e]) | (by_type[KNIGHT] & KNIGHT_EFFECT_BB[sq][e]) |
          (by_type[SILVER_HDK] & SILVER_EFFECT_BB[sq][e]) | (by_type[GOLDS_HDK] & GOLD_EFFECT_BB[sq][e]) |
          (by_type[BISHOP_HORSE] & bishop_attacks_bb(sq, occupied)) |
          ((by_type[ROOK_DRAGON] | (by_type[LANCE] & LANCE_REACH_BB[sq][e])) &
           rook_attacks_bb(sq, occupied))) &
         by_color[C];
}

Bitboard Position::attackers_to(Color c, Square sq, const Bitboard& occupied) const {
  return c == BLACK ? attackers_to<BLACK>(sq, occupied) : attackers_to<WHITE>(sq, occupied);
}

Bitboard Position::all_attackers_to(Square sq, const Bitboard& occupied) const {
  Bitboard r;
  for (Color c : {BLACK, WHITE}) {
    const Color e = ~c;
    r |= by_color[c] &
         ((by_type[PAWN] & PAWN_EFFECT_BB[sq][e]) | (by_type[KNIGHT] & KNIGHT_EFFECT_BB[sq][e]) |
          (by_type[SILVER_HDK] & SILVER_EFFECT_BB[sq][e]) | (by_type[GOLDS_HDK] & GOLD_EFFECT_BB[sq][e]));
  }
  const Bitboard lances = (by_type[LANCE] & by_color[WHITE] & LANCE_REACH_BB[sq][BLACK]) |
                          (by_type[LANCE] & by_color[BLACK] & LANCE_REACH_BB[sq][WHITE]);
  r |= (lances | by_type[ROOK_DRAGON]) & rook_attacks_bb(sq, occupied);
  r |= by_type[BISHOP_HORSE] & bishop_attacks_bb(sq, occupied);
  return r;
}

Bitboard Position::attacks_by(Color c, Piece kind) const {
  Bitboard attacks = ZERO_BB;
  each_square(by_type[kind] & by_color[c],
              [&](Square sq) { attacks |= effects_from(board[sq], sq, by_type[0]); });
  return attacks;
}

template <Color Us>
bool Position::pawn_drop_allowed(Square sq) const {
  constexpr Color Them = ~Us;
  if (pieces(Us, PAWN) & FILE_BB[file_of(sq)]) return false;
  if (PAWN_EFFECT_BB[sq][Us] != SQUARE_BB[king_square[Them]]) return true;
  return pawn_drop_not_mate<Us>(sq);
}

bool Position::pawn_drop_allowed(Color c, Square sq) const {
  return c == BLACK ? pawn_drop_allowed<BLACK>(sq) : pawn_drop_allowed<WHITE>(sq);
}

template <Color Us>
bool Position::pawn_drop_not_mate(Square sq) const {
  constexpr Color Them = ~Us;
  const Square ksq = king_square[Them];
  const Bitboard occ = by_type[NO_PIECE];

  // An undefended pawn is taken by the king.
  if (!attackers_to<Us>(sq, occ)) return true;

  // Pawns, lances and the king cannot take a pawn standing in front of the king.
  const Bitboard takers =
      by_color[Them] & ((by_type[KNIGHT] & KNIGHT_EFFECT_BB[sq][Us]) |
                        ((by_type[SILVER] | by_type[HORSE] | by_type[DRAGON]) & SILVER_EFFECT_BB[sq][Us]) |
                        ((by_type[GOLDS] | by_type[HORSE] | by_type[DRAGON]) & GOLD_EFFECT_BB[sq][Us]) |
                        (by_type[BISHOP_HORSE] & bishop_attacks_bb(sq, occ)) |
                        (by_type[ROOK_DRAGON] & rook_attacks_bb(sq, occ)));
  // A pinned piece may take only along its pin line, which for a piece on the king's file is the file.
  const Bitboard pinned = st->blockers_for_king[Them].and_not(FILE_BB[file_of(sq)]);
  if (takers.and_not(pinned)) return true;

  // An escape square must be safe with the pawn in place. The king's own square stays occupied: a
  // slider that would see through it attacks the king already, which a legal position rules out.
  Bitboard escapes = KING_EFFECT_BB[ksq].and_not(by_color[Them]).and_not(SQUARE_BB[sq]);
  const Bitboard occ_after = occ | SQUARE_BB[sq];
  while (escapes) {
    const Square s = escapes.pop();
    if (!attackers_to<Us>(s, occ_after)) return true;
  }
  return false;
}

template <Color Us>
bool Position::pseudo_legal_impl(Move m, bool generate_all) const {
  const Square to = to_sq(m);
  if (!is_ok(to)) return false;
  const StateInfo& s = *st;

  if (is_drop(m)) {
    const Piece kind = move_dropped_piece(m);
    if (kind < PAWN || kind > GOLD || (m >> 16) != make_piece(Us, kind)) return false;
    if (board[to] != NO_PIECE) return false;
    if (!hand_exists(hand[Us], kind)) return false;
    if (s.checkers) {
      // A drop can only interpose against a single checker.
      Bitboard checkers = s.checkers;
      const Square ch = checkers.pop();
      if (checkers) return false;
      if (!between_bb(ch, king_square[Us]).test(to)) return false;
    }
    if (kind == PAWN && !pawn_drop_allowed<Us>(to)) return false;
    return true;
  }

  const Square from = from_sq(m);
  if (!is_ok(from)) return false;
  const Piece pc = board[from];
  if (pc == NO_PIECE || color_of(pc) != Us) return false;
  if (!effects_from(pc, from, by_type[NO_PIECE]).test(to)) return false;
  if (by_color[Us].test(to)) return false;

  const Piece kind = type_of(pc);
  if (is_promote(m)) {
    if (!can_promote(pc) || (m >> 16) != promoted(pc)) return false;
  } else {
    if ((m >> 16) != pc) return false;
    if (generate_all) {
      if ((kind == PAWN || kind == LANCE) && is_last_ranks(Us, rank_of(to), 1)) return false;
    } else {
      // The unpromoted moves the default generators leave out.
      switch (kind) {
        case PAWN:
          if (PROMOTION_ZONE_BB[Us].test(to)) return false;
          break;
        case LANCE:
          if (is_last_ranks(Us, rank_of(to), 2)) return false;
          break;
        case BISHOP:
        case ROOK:
          if (PROMOTION_ZONE_BB[Us].test(from) || PROMOTION_ZONE_BB[Us].test(to)) return false;
          break;
        default:
          break;
      }
    }
  }

  if (kind == KING || !s.checkers) return true;
  // Exact count: a pair of checkers at the same bit of the two words is still two checkers.
  if (s.checkers.more_than_one()) return false;
  return (s.checkers | between_bb(s.checkers.lsb(), king_square[Us])).test(to);
}

bool Position::pseudo_legal_all(Move m) const {
  return side_to_move == BLACK ? pseudo_legal_impl<BLACK>(m, true) : pseudo_legal_impl<WHITE>(m, true);
}

bool Position::pseudo_legal(Move m, bool generate_all) const {
  return side_to_move == BLACK ? pseudo_legal_impl<BLACK>(m, generate_all)
                               : pseudo_legal_impl<WHITE>(m, generate_all);
}

bool Position::legal(Move m) const {
  if (is_drop(m)) return true;
  const Color us = side_to_move;
  const Square from = from_sq(m), to = to_sq(m);
  // The king is lifted from its origin, so a slider attacking it along a line is seen through it.
  if (type_of(board[from]) == KING) return !attackers_to(~us, to, by_type[NO_PIECE] ^ SQUARE_BB[from]);
  if (!st->blockers_for_king[us].test(from)) return true;
  const uint8_t d = direction_between(from, king_square[us]);
  return d != 0 && d == direction_between(to, king_square[us]);
}

bool Position::gives_check(Move m) const {
  const Square ksq = king_square[~side_to_move];
  const Square to = to_sq(m);
  if (st->check_squares[type_of(moved_after_piece(m))].test(to)) return true;
  if (is_drop(m)) return false;
  const Square from = from_sq(m);
  if (st->blockers_for_king[~side_to_move].test(from)) {
    const uint8_t d = direction_between(from, ksq);
    return d == 0 || d != direction_between(to, ksq);
  }
  return false;
}

bool Position::legal_input_move(Move m) const {
  if (!pseudo_legal_all(m) || !legal(m)) return false;
  const Color us = side_to_move;
  const Square to = to_sq(m);
  if (is_drop(m)) {
    // No piece is dropped where it could never move again.
    const Piece kind = move_dropped_piece(m);
    if ((kind == PAWN || kind == LANCE) && is_last_ranks(us, rank_of(to), 1)) return false;
    if (kind == KNIGHT && is_last_ranks(us, rank_of(to), 2)) return false;
    return true;
  }
  const Square from = from_sq(m);
  const Piece pc = board[from];
  if (is_promote(m))
    return can_promote(pc) && (PROMOTION_ZONE_BB[us].test(from) || PROMOTION_ZONE_BB[us].test(to));
  // A pawn or lance on the last rank is already refused by pseudo_legal_all; a knight needs two ranks.
  if (type_of(pc) == KNIGHT && is_last_ranks(us, rank_of(to), 2)) return false;
  return true;
}

Move Position::to_move(Move16 m16) const {
  if (is_special(m16)) return static_cast<Move>(m16);
  // The fields are 7 bits wide: a move from outside may name a square (or kind) that does not exist.
  if (!is_ok(to_sq(m16))) return MOVE_NONE;
  if (is_drop(m16)) {
    const Piece kind = move_dropped_piece(m16);
    if (kind < PAWN || kind > GOLD) return MOVE_NONE;
    return static_cast<Move>(static_cast<uint32_t>(m16) +
                             (static_cast<uint32_t>(make_piece(side_to_move, kind)) << 16));
  }
  const Square from = from_sq(m16);
  if (!is_ok(from)) return MOVE_NONE;
  const Piece pc = board[from];
  if (pc == NO_PIECE || color_of(pc) != side_to_move) return MOVE_NONE;
  if (is_promote(m16) && !can_promote(pc)) return MOVE_NONE;
  const Piece after = is_promote(m16) ? promoted(pc) : pc;
  return static_cast<Move>(static_cast<uint32_t>(m16) + (static_cast<uint32_t>(after) << 16));
}

Move Position::to_move(std::string_view text) const {
  if (text == "win") return MOVE_WIN;
  if (text == "0000" || text == "null" || text == "pass") return MOVE_NULL;
  if (text == "resign") return MOVE_RESIGN;
  const Move16 m16 = to_move16(text);
  if (m16 != MOVE16_NONE) {
    const Move m = to_move(m16);
    if (m != MOVE_NONE && !is_special(m) && legal_input_move(m)) return m;
  }
  std::lock_guard lock(output_lock);
  std::cout << "info string Error! : Illegal Input Move : " << text << std::endl;
  return MOVE_NONE;
}

template Bitboard Position::attackers_to<BLACK>(Square, const Bitboard&) const;
template Bitboard Position::attackers_to<WHITE>(Square, const Bitboard&) const;
template bool Position::pawn_drop_allowed<BLACK>(Square) const;
template bool Position::pawn_drop_allowed<WHITE>(Square) const;
template bool Position::pawn_drop_not_mate<BLACK>(Square) const;
template bool Position::pawn_drop_not_mate<WHITE>(Square) const;

}  // namespace engine
