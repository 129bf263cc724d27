// The entering-king rules: the declaration points of each side and the declaration (or try) move.
#include "position.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

// Declaration points: 5 for a bishop, rook, horse or dragon, 1 for any other non-king piece.
int hand_points(Hand h) {
  return 5 * (hand_count(h, BISHOP) + hand_count(h, ROOK)) + hand_count(h, PAWN) + hand_count(h, LANCE) +
         hand_count(h, KNIGHT) + hand_count(h, SILVER) + hand_count(h, GOLD);
}

}  // namespace

void Position::update_entering_point() {
  int32_t black = 0;
  int32_t white = 0;
  bool handicap = false;
  switch (entering_king_rule) {
    case EKR_24_POINT_H:
      handicap = true;
      [[fallthrough]];
    case EKR_24_POINT:
      black = white = 31;
      break;
    case EKR_27_POINT_H:
      handicap = true;
      [[fallthrough]];
    case EKR_27_POINT:
      black = 28;
      white = 27;
      break;
    case EKR_NULL:
      fatal_line("ekr == EKR_NULL in update_entering_point()");
    default:
      return;  // no point rule: the numbers stay as they are
  }
  if (handicap) {
    // The full set, kings included, counts 56; White's target shrinks by what it gave away.
    const int total = by_type[0].pop_count() +
                      4 * (by_type[BISHOP_HORSE] | by_type[ROOK_DRAGON]).pop_count() +
                      hand_points(hand[BLACK]) + hand_points(hand[WHITE]);
    if (total != 56) white += total - 56;
  }
  entering_king_point[BLACK] = black;
  entering_king_point[WHITE] = white;
}

Move Position::declaration_win() const {
  const Color us = side_to_move;
  const Square king = king_square[us];
  const int32_t rule = entering_king_rule;
  if (rule <= EKR_NONE) return MOVE_NONE;

  if (rule <= EKR_27_POINT_H) {
    const Bitboard zone = PROMOTION_ZONE_BB[us];
    if (king == SQ_NB || !zone.test(king) || st->checkers) return MOVE_NONE;
    const Bitboard camp = by_color[us] & zone;
    // The king and at least ten more pieces in the camp.
    if (camp.pop_count() < 11) return MOVE_NONE;
    const int points = camp.pop_count() - 1 +
                       4 * (camp & (by_type[BISHOP_HORSE] | by_type[ROOK_DRAGON])).pop_count() +
                       hand_points(hand[us]);
    return points >= entering_king_point[us] ? MOVE_WIN : MOVE_NONE;
  }

  // Try rule: the king steps safely onto the square where the enemy king starts.
  const Square target = us == BLACK ? SQ_51 : SQ_59;
  if (!KING_EFFECT_BB[king].test(target) || by_color[us].test(target)) return MOVE_NONE;
  if (attackers_to(~us, target, by_type[0].and_not(SQUARE_BB[king]))) return MOVE_NONE;
  return make_move(king, target, make_piece(us, KING));
}

}  // namespace engine
