// Small steps that the search's node routines share: making a move with the table prefetch, the
// previous ply's square, the PV update, the ply of the evaluation log and the direct store of a
// mate in one.
//
//   make_move(pos, m, child, gives_check, *tt);   // the child's cluster is on its way to the cache
//   update_pv(*ss->pv, m, (ss + 1)->pv);          // m followed by the child's line
#pragma once

#include <algorithm>
#include <cstdint>

#include "memory/relaxed.hpp"
#include "position.hpp"
#include "search/history_updates.hpp"
#include "search/pv_line.hpp"
#include "search/search_stack.hpp"
#include "search/search_values.hpp"
#include "tt/transposition_table.hpp"

namespace engine {

// Makes the move and starts loading the table cluster of the new position, which the child probes
// first.
inline void make_move(Position& pos, Move m, StateInfo& child, bool gives_check, const TranspositionTable& tt) {
  pos.do_move(m, child, gives_check);
  __builtin_prefetch(tt.first_entry(pos.key(), pos.side_to_move));
}

inline void make_null_move(Position& pos, StateInfo& child, const TranspositionTable& tt) {
  pos.do_null_move(child);
  __builtin_prefetch(tt.first_entry(pos.key(), pos.side_to_move));
}

// The destination of the move that led to this node, or NO_PREVIOUS_SQUARE after none or a null move.
inline Square previous_square(const SearchStack* ss) {
  const Move previous = (ss - 1)->current_move;
  return is_real_move(previous) ? to_sq(previous) : NO_PREVIOUS_SQUARE;
}

// The line becomes m followed by the child's line (m alone without one).
inline void update_pv(PvLine& pv, Move m, const PvLine* child) {
  pv.clear();
  pv.push_back(m);
  if (child == nullptr) return;
  for (const Move c : *child) pv.push_back(c);
}

inline uint8_t log_ply(int32_t ply) {
  return static_cast<uint8_t>(std::min(ply, 255));
}

// A mate in one found at a node without a table entry: stored as exact at depth 0, without the store
// rule, whatever the writer entry held.
inline void store_mate_in_one(TTEntry& entry, Key key, Move mate, bool tt_pv, uint8_t generation) {
  relaxed_store(entry.key16, static_cast<uint16_t>(key));
  relaxed_store(entry.depth8, static_cast<uint8_t>(TT_DEPTH_OFFSET));
  relaxed_store(entry.genbound8, static_cast<uint8_t>(generation | BOUND_EXACT << 5 | (tt_pv ? 1 : 0) << 7));
  relaxed_store(entry.move16, static_cast<uint16_t>(move16_of(mate)));
  relaxed_store(entry.value16, static_cast<int16_t>(mate_in(1)));
  relaxed_store(entry.eval16, static_cast<int16_t>(VALUE_NONE));
}

}  // namespace engine
