// Whether a side may end the game by declaring a win with its king in the enemy camp (入玉宣言),
// each condition reported apart so that the interface can show how far the side is from it.
//
//   ImpasseCondition black = evaluate_impasse(ImpasseRule::Points24, position.rules_position(),
//                                             Color::Black);
//   black.can_declare;   // king in the camp, not in check, 10 pieces there, 24 points
//
// Rook and bishop kinds count 5 points, every other piece 1 and the king nothing, on the board as
// in hand. Whose turn it is plays no part.
#pragma once

#include <cstdint>

#include "shogi/position.hpp"
#include "src/app/state/session/types/game.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::state::session::sessions::game {

// Points needed: 24 under the 24-point rule; 28 for Black and 27 for White under the 27-point rule;
// 999, which nobody reaches, under a rule the application does not judge.
std::uint32_t impasse_points_required(tavum::shogi::kifu::ImpasseRule rule, Color side);

ImpasseCondition evaluate_impasse(tavum::shogi::kifu::ImpasseRule rule, const shogi::rules::Position& position,
                                  Color side);

}  // namespace tavum::app::state::session::sessions::game
