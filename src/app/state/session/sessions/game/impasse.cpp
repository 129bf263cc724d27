/*
 * Judges one side's entering-king declaration in a single pass over the board and then over its
 * hand, keeping no state between calls. Pieces on the board count only inside the enemy camp,
 * while pieces in hand add points but not to the piece count. The verdict needs four tests to hold
 * together, and the figures behind them are returned beside it.
 */
#include "src/app/state/session/sessions/game/impasse.hpp"

namespace tavum::app::state::session::sessions::game {

namespace {

using shogi::rules::PieceType;
using shogi::rules::Square;
using tavum::shogi::kifu::ImpasseRule;

constexpr std::uint32_t kPiecesRequired = 10;

std::uint32_t points_of(PieceType kind) {
  switch (kind) {
    case PieceType::King:
      return 0;
    case PieceType::Rook:
    case PieceType::Bishop:
    case PieceType::ProRook:
    case PieceType::ProBishop:
      return 5;
    default:
      return 1;
  }
}

// Rows a to c for Black, g to i for White.
bool in_enemy_camp(Square square, Color side) {
  // Squares are numbered row by row within a file, nine to a file, so the remainder is the row
  // from 0 to 8: index 20 gives row 2, in the camp Black must reach, and index 24 gives row 6, in
  // White's.
  const unsigned row = square.inner % 9;
  return side == Color::Black ? row <= 2 : row >= 6;
}

}  // namespace

std::uint32_t impasse_points_required(ImpasseRule rule, Color side) {
  switch (rule) {
    case ImpasseRule::Points24:
      return 24;
    case ImpasseRule::Points27:
      return side == Color::Black ? 28 : 27;
    case ImpasseRule::Other:
      return 999;
  }
  return 999;
}

ImpasseCondition evaluate_impasse(ImpasseRule rule, const shogi::rules::Position& position, Color side) {
  ImpasseCondition condition;
  condition.not_in_check = !position.in_check(side);
  bool king_found = false;
  for (std::uint8_t inner = 0; inner < Square::COUNT; ++inner) {
    const Square square{inner};
    const auto piece = position.piece_at(square);
    if (!piece || piece->color != side) continue;
    if (piece->piece_type == PieceType::King && !king_found) {
      // The first king found stands for the side, as the check test takes it.
      king_found = true;
      condition.king_in_enemy_territory = in_enemy_camp(square, side);
    }
    if (!in_enemy_camp(square, side)) continue;
    if (piece->piece_type != PieceType::King) ++condition.piece_count;
    condition.points += points_of(piece->piece_type);
  }
  // Captured pieces lose their promotion, so the unpromoted kinds cover the hand. A rook, a bishop
  // and one pawn add 5 + 5 + 1 = 11 points.
  for (PieceType kind : {PieceType::Rook, PieceType::Bishop, PieceType::Gold, PieceType::Silver, PieceType::Knight,
                         PieceType::Lance, PieceType::Pawn})
    condition.points += points_of(kind) * position.hand_count(side, kind);
  condition.piece_count_required = kPiecesRequired;
  condition.points_required = impasse_points_required(rule, side);
  condition.can_declare = condition.king_in_enemy_territory && condition.not_in_check &&
                          condition.piece_count >= kPiecesRequired && condition.points >= condition.points_required;
  return condition;
}

}  // namespace tavum::app::state::session::sessions::game
