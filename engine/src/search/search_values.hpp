// The search's scale of values and its small helpers: mate scores by distance from the root, their
// conversion to and from the transposition table's ply-independent form, the bounds and depths stored
// there, and which moves count as real moves and as captures.
//
//   Value v = mated_in(ss->ply);                          // no legal move here
//   entry.save(key, value_to_tt(v, ss->ply), ...);        // stored as "mated in n from this node"
//   Value back = value_from_tt(probe.value, ss->ply);     // read back at another ply
//   if (is_real_move((ss - 1)->current_move)) ...         // not none, null, resign or win
//
// Every score is a Value (an int32) from the side to move's point of view; a value at or beyond +-31754
// is a proven win or loss, and nothing else the search computes ever reaches that band.
#pragma once

#include <cstdint>

#include "position.hpp"
#include "types.hpp"

namespace engine {

inline constexpr Value VALUE_ZERO = 0;
inline constexpr Value VALUE_MATE = 32000;
inline constexpr Value VALUE_INFINITE = 32001;
inline constexpr Value VALUE_NONE = 32002;

// A node deeper than MAX_PLY - 1 returns the draw value; the search depth is capped there.
inline constexpr int32_t MAX_PLY = 246;
inline constexpr Value VALUE_MATE_IN_MAX_PLY = VALUE_MATE - MAX_PLY;
inline constexpr Value VALUE_MATED_IN_MAX_PLY = -VALUE_MATE_IN_MAX_PLY;

// The depth stored with an entry that holds only a static evaluation or a stand-pat value.
inline constexpr Depth DEPTH_UNSEARCHED = -2;

constexpr Value mate_in(int32_t ply) {
  return VALUE_MATE - ply;
}
constexpr Value mated_in(int32_t ply) {
  return ply - VALUE_MATE;
}

constexpr bool is_decisive(Value value) {
  return value >= VALUE_MATE_IN_MAX_PLY || value <= VALUE_MATED_IN_MAX_PLY;
}

// A mate is stored as its distance from the node, so that the entry means the same at every ply.
constexpr Value value_to_tt(Value value, int32_t ply) {
  if (value >= VALUE_MATE_IN_MAX_PLY) return value + ply;
  if (value <= VALUE_MATED_IN_MAX_PLY) return value - ply;
  return value;
}

constexpr Value value_from_tt(Value value, int32_t ply) {
  if (value == VALUE_NONE) return VALUE_NONE;
  if (value >= VALUE_MATE_IN_MAX_PLY) return value - ply;
  if (value <= VALUE_MATED_IN_MAX_PLY) return value + ply;
  return value;
}

// Not one of MOVE_NONE, MOVE_NULL, MOVE_RESIGN and MOVE_WIN. The drop flag takes part in the test: a
// drop whose kind number equals its destination's number (P*1b, R*1g, ...) is a real move.
constexpr bool is_real_move(uint32_t move) {
  return !is_special(move);
}

// A board move onto an occupied square, judged in the position before the move.
inline bool is_capture(const Position& pos, Move move) {
  return !is_drop(move) && pos.board[to_sq(move)] != NO_PIECE;
}

}  // namespace engine
