// One legal move of the root position with what the search learned about it: scores of this and the
// previous iteration, their running averages, the score to report with its bound, the selective depth,
// the nodes spent below it and its best line.
//
//   std::vector<RootMove> root_moves;
//   for (Move m : legal) root_moves.emplace_back(m);   // unsearched: every score -VALUE_INFINITE
//   if (rm.score == -VALUE_INFINITE) ...                // not searched in this iteration
#pragma once

#include <cstdint>

#include "search/pv_line.hpp"
#include "search/search_values.hpp"
#include "types.hpp"

namespace engine {

struct RootMove {
  explicit RootMove(Move m) { pv.push_back(m); }

  Move move() const { return pv[0]; }
  bool operator==(Move m) const { return pv[0] == m; }

  uint64_t effort = 0;
  Value score = -VALUE_INFINITE;
  Value previous_score = -VALUE_INFINITE;
  // The first score, then (score + average) / 2.
  Value average_score = -VALUE_INFINITE;
  // The same average of score * |score|.
  int32_t mean_squared_score = -VALUE_INFINITE * VALUE_INFINITE;
  Value usi_score = -VALUE_INFINITE;
  bool score_lowerbound = false;
  bool score_upperbound = false;
  int32_t sel_depth = 0;
  PvLine pv;
};

}  // namespace engine
