// The arithmetic of the search's decisions at a node, apart from the node routines so that each rule
// can be checked on its own numbers: how deep the null move and its verification search, after how
// many moves quiet moves stop, how much a multi-cut costs the table-move history, how a fail-high value
// is pulled toward beta, how deep a node without moves is stored, and when a found mate ends the
// iterative deepening.
//
//   const Depth null_depth = null_move_depth(depth);             // depth 18: 0, the quiescence search
//   if (move_count >= late_move_limit(depth, improving)) picker.skip_quiet_moves();
//   best_value = fail_high_value(best_value, beta, depth);       // (300 * 9 + 200) / 10 = 290
#pragma once

#include <algorithm>
#include <cstdint>

#include "search/search_values.hpp"

namespace engine {

// The depth of the search after a null move: about half the node's depth, less a fixed 9 plies.
constexpr Depth null_move_depth(Depth depth) {
  return depth - depth / 2 - 9;
}

// While a null-move verification search runs, no null move is tried above this ply.
constexpr int32_t null_verification_min_ply(int32_t ply, Depth null_depth) {
  return ply + 3 * null_depth / 4;
}

// The move count from which the move picker offers no further quiet moves; twice as many when the
// position is improving.
constexpr int32_t late_move_limit(Depth depth, bool improving) {
  return (depth * depth + 3) >> (improving ? 0 : 1);
}

// The quiet-move futility test applies only up to this reduced depth.
inline constexpr Depth QUIET_FUTILITY_MAX_DEPTH = 12;

// What a multi-cut (the node fails high even without its table move) teaches the table-move history.
constexpr int32_t multi_cut_bonus(Depth depth) {
  return std::max(-107 * depth - 424, -3375);
}

// A fail-high value that is not a mate, pulled toward beta by one part in depth + 1.
constexpr Value fail_high_value(Value best_value, Value beta, Depth depth) {
  return (best_value * depth + beta) / (depth + 1);
}

// The quiescence search's stand pat and node exit: a value above beta is halved toward it.
constexpr Value halfway_to_beta(Value value, Value beta) {
  return (value + beta) / 2;
}

// The depth stored for a node that has no legal move: its result holds at any depth.
constexpr Depth no_move_store_depth(Depth depth) {
  return std::min(depth, 239) + 6;
}

// After a move raises alpha at a middle depth, the remaining moves are searched two plies shallower.
constexpr Depth depth_after_alpha_raise(Depth depth, Value value) {
  return depth >= 3 && depth <= 13 && !is_decisive(value) ? depth - 2 : depth;
}

// A proven result ends the deepening once the depth is well past the mate's distance.
constexpr bool mate_ends_deepening(Value best_value, Depth root_depth) {
  if (best_value >= VALUE_MATE_IN_MAX_PLY) return 5 * (VALUE_NONE - best_value) / 2 < root_depth;
  if (best_value <= VALUE_MATED_IN_MAX_PLY) return (5 * best_value + 160010) / 2 < root_depth;
  return false;
}

}  // namespace engine
