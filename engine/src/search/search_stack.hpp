// The search's per-ply record. Iterative deepening builds an array
// of STACK_SIZE records per search, with STACK_SENTINELS records below the root whose history pointers
// point at the sentinel sub-tables; the node at ply p works on the record of ply p, reads the six
// records before it and writes the two after it.
//
//   SearchStack* ss = stack.data() + STACK_SENTINELS;     // the root
//   ss->current_move = m;
//   ss->continuation_history = &statistics.continuation_history[ss->in_check][capture][pc][to];
//   (ss + 1)->pv = &child_pv;  child_pv.clear();
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/history_tables.hpp"
#include "search/pv_line.hpp"
#include "types.hpp"

namespace engine {

inline constexpr size_t STACK_SIZE = 256;
inline constexpr size_t STACK_SENTINELS = 7;

struct SearchStack {
  // This ply's best line; a PV node points the child's at its own buffer, others leave it null.
  PvLine* pv;
  // Selected by the move made at this ply: continuation_history[in_check][capture][piece][to] and
  // continuation_correction_history[piece][to].
  PieceToHistory* continuation_history;
  PieceToHistory* continuation_correction_history;
  int32_t ply;
  Move current_move;  // MOVE_NULL during a null-move search
  Move excluded_move;  // the move a singular-extension search leaves out, else MOVE_NONE
  Value static_eval;  // corrected; in check a copy of (ss - 2)'s
  int32_t stat_score;   // history score of the move being searched
  int32_t move_count;
  bool in_check;
  bool tt_pv;
  bool tt_hit;
  bool follow_pv;  // on the previous iteration's best line
  int32_t cutoff_count;
  int32_t reduction;  // applied to the child being searched
};

}  // namespace engine
