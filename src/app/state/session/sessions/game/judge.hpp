// `GameJudge`: the positions a game has reached, which the repetition judge reads, and the game's
// impasse rule. A position is recorded only after the judge has looked at it, so the current
// position is not yet in the history while `detect_end` runs.
//
//   judge.restart(workspace.position());            // the game's first position
//   if (auto end = judge.detect_end(position)) ...  // checkmate or the fourth repetition
//   else judge.record(position);
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::state::session::sessions::game {

class GameJudge {
 public:
  explicit GameJudge(tavum::shogi::kifu::ImpasseRule impasse_rule) : impasse_rule_(impasse_rule) {}

  void record(const tavum::shogi::Position& position);
  // Empties the history, then records `position`.
  void restart(const tavum::shogi::Position& position);
  // Drops the last `count` records; when that empties the history, `position` (where a take-back
  // arrived) becomes its only record.
  void rewind(std::size_t count, const tavum::shogi::Position& position);

  std::optional<tavum::shogi::kifu::GameEnd> detect_end(const tavum::shogi::Position& position) const {
    return tavum::shogi::detect_game_end(history_, position);
  }

  const std::vector<tavum::shogi::RepetitionEntry>& history() const { return history_; }
  tavum::shogi::kifu::ImpasseRule impasse_rule() const { return impasse_rule_; }

 private:
  std::vector<tavum::shogi::RepetitionEntry> history_;
  tavum::shogi::kifu::ImpasseRule impasse_rule_;
};

}  // namespace tavum::app::state::session::sessions::game
