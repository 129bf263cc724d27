// Helpers shared by the workspace tests: actions from USI text and the legal moves of a position.
#pragma once

#include <vector>

#include "shogi/moves.hpp"
#include "src/record/core/piece_types.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::state::workspace::test_support {

inline tavum::shogi::kifu::KifuAction move(const char* usi) {
  // Dereferenced without a check, so `usi` must be text that `from_usi` can parse. No position is
  // involved here, so legality is not tested.
  return tavum::shogi::kifu::KifuAction(*shogi::rules::Move::from_usi(usi));
}

inline tavum::shogi::kifu::KifuAction resign(shogi::rules::Color winner) {
  using namespace tavum::shogi::kifu;
  // `winner` is the side that gains the game, so the other side is the one resigning:
  // `resign(Color::Black)` records a win for Black.
  return KifuAction(GameEnd{GameResult::win(winner), GameEndReason::Resign});
}

// Every legal move of the side to move, board moves first (by source, destination, promotion), then drops.
inline std::vector<shogi::rules::Move> legal_moves(const tavum::shogi::Position& position) {
  std::vector<shogi::rules::Move> moves;
  // An ended game yields an empty list, which check_random_walk takes as its signal to stop.
  if (position.game_end()) return moves;
  const auto& rules = position.rules_position();
  const shogi::rules::Color side = rules.side_to_move();
  for (std::uint8_t from = 0; from < shogi::rules::Square::COUNT; ++from) {
    const auto piece = rules.piece_at(shogi::rules::Square{from});
    if (!piece || piece->color != side) continue;
    // The attacked squares only propose destinations; `is_legal_move` decides which of them are
    // kept.
    for (shogi::rules::Square to : rules.attacks(shogi::rules::Square{from}, side, piece->piece_type)) {
      // Both forms of each from-to pair are tried, so one pair can add no move, one or two, the
      // unpromoted one first.
      for (bool promote : {false, true}) {
        const auto candidate = shogi::rules::Move::normal(shogi::rules::Square{from}, to, promote);
        if (position.is_legal_move(candidate)) moves.push_back(candidate);
      }
    }
  }
  for (auto kind : tavum::shogi::kHandPieceTypes) {
    const auto piece_type = tavum::shogi::to_piece_type(kind);
    if (rules.hand_count(side, piece_type) == 0) continue;
    for (std::uint8_t to = 0; to < shogi::rules::Square::COUNT; ++to) {
      const auto candidate = shogi::rules::Move::drop(shogi::rules::Square{to}, piece_type);
      // Keep the order of the list stable: the seeded walk picks by index, so another order would
      // make the same seed play a different game.
      if (position.is_legal_move(candidate)) moves.push_back(candidate);
    }
  }
  return moves;
}

}  // namespace tavum::app::state::workspace::test_support
