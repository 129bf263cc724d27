/*
 * Keeps the list of reached positions, each stored as its text, the side to move and whether that
 * side is in check.
 */
#include "src/app/state/session/sessions/game/judge.hpp"

#include <algorithm>

namespace tavum::app::state::session::sessions::game {

void GameJudge::record(const tavum::shogi::Position& position) {
  const auto& rules = position.rules_position();
  history_.push_back({rules.fmt(), rules.in_check(rules.side_to_move()), rules.side_to_move()});
}

void GameJudge::restart(const tavum::shogi::Position& position) {
  history_.clear();
  record(position);
}

void GameJudge::rewind(std::size_t count, const tavum::shogi::Position& position) {
  const std::size_t length = history_.size();
  // The clamp keeps the unsigned subtraction from wrapping: taking 5 from 3 records leaves 0.
  history_.resize(length - std::min(count, length));
  if (count >= length) record(position);
}

}  // namespace tavum::app::state::session::sessions::game
