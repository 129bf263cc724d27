// The pure rules of the main thread's move decision: which thread's result is reported (the vote), when
// the engine resigns, and the draw value of a "go".
//
//   std::vector<ThreadResult> results = ...;             // every worker's root move 0, main first
//   size_t chosen = vote_for_thread(results);
//   if (resigns(rm.score, resign_value)) best = "resign";
//   DrawValues d = draw_values_for(option_value);        // d.side_to_move, d.opponent
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "types.hpp"

namespace engine {

struct ThreadResult {
  Value score = 0;             // root move 0's score
  Depth completed_depth = 0;   // the thread's last completed depth
  Move best_move = MOVE_NONE;  // root move 0's first move
  size_t pv_length = 0;        // root move 0's line
};

// The index of the thread whose result is reported, threads in order with the main thread first. Each
// thread votes for its move with (score - lowest score + 14) x completed depth; a proven win beats
// everything and a shorter one a longer one, a proven loss is kept only against a longer loss, and
// otherwise the move with the most votes wins, ties going to the thread with the larger own weight.
size_t vote_for_thread(const std::vector<ThreadResult>& results);

// A best score at or below -ResignValue on the report's scale (score x 100 / 90); never for the
// unsearched -VALUE_INFINITE.
bool resigns(Value score, int64_t resign_value);

// The option DrawValueBlack or DrawValueWhite of the side to move on the search's scale (x 90 / 100).
struct DrawValues {
  Value side_to_move;
  Value opponent;
};
DrawValues draw_values_for(int64_t option_value);

}  // namespace engine
