// A mate prover on the application's rules library, written apart from the engine, to check the mate
// distances the engine reports: whether the side to move can force mate within a number of plies, and
// the exact distance of a mate.
//
//   auto position = shogi::Position::from_sfen("8k/9/7G1/9/9/9/9/9/K8 b G 1");
//   mate_distance(*position, 5);          // 1: G*1b or G*2b
//
// A mating line ends with a check that leaves no legal move. To prove that a mate exists the attacker
// may be limited to checks (a line of checks that mates is a mate); to prove that none exists within n
// plies every attacker move is tried before the last one, which must give check.
#pragma once

#include <algorithm>
#include <optional>

#include "shogi/perft.hpp"
#include "shogi/position.hpp"

namespace engine::crosscheck {

enum class AttackerMoves { ChecksOnly, All };

// Whether the side to move mates within `plies` plies (an odd number).
inline bool mates_within(shogi::Position& position, int plies, AttackerMoves moves) {
  const shogi::Color attacker = position.side_to_move();
  for (const shogi::Move& m : shogi::legal_moves(position)) {
    if (!position.make_move(m)) continue;
    const bool check = position.in_check(shogi::flip(attacker));
    bool mated = false;
    if (check || (moves == AttackerMoves::All && plies > 1)) {
      const std::vector<shogi::Move> replies = shogi::legal_moves(position);
      if (replies.empty()) {
        mated = check;
      } else if (plies > 1) {
        mated = std::all_of(replies.begin(), replies.end(), [&](const shogi::Move& reply) {
          if (!position.make_move(reply)) return false;
          const bool still = mates_within(position, plies - 2, moves);
          (void)position.unmake_move();
          return still;
        });
      }
    }
    (void)position.unmake_move();
    if (mated) return true;
  }
  return false;
}

// The exact distance of the side to move's mate, when it is at most `max_plies`: the first odd n with a
// mate of checks within n plies and no mate at all within n - 2.
inline std::optional<int> mate_distance(shogi::Position& position, int max_plies) {
  for (int n = 1; n <= max_plies; n += 2) {
    if (!mates_within(position, n, AttackerMoves::ChecksOnly)) continue;
    if (n > 1 && mates_within(position, n - 2, AttackerMoves::All)) return std::nullopt;  // cannot happen
    return n;
  }
  return std::nullopt;
}

}  // namespace engine::crosscheck
