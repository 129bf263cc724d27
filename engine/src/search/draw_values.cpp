/*
 * Sets up the starting score table for repeated positions and turns its draw row into a score that
 * varies with the node count.
 */
#include "search/draw_values.hpp"

#include "search/search_values.hpp"

namespace engine {

DrawValueTable initial_draw_values() {
  DrawValueTable table{};
  const auto both = [](Value v) { return std::array<Value, COLOR_NB>{v, v}; };
  table[REPETITION_NONE] = both(0);
  table[REPETITION_WIN] = both(VALUE_MATE);
  table[REPETITION_LOSE] = both(-VALUE_MATE);
  table[REPETITION_DRAW] = both(0);
  table[REPETITION_SUPERIOR] = both(VALUE_MATE_IN_MAX_PLY - 1);
  table[REPETITION_INFERIOR] = both(VALUE_MATED_IN_MAX_PLY + 1);
  return table;
}

Value draw_value(const DrawValueTable& table, Color us, uint64_t nodes) {
  // nodes & 2 is 0 or 2, so the offset is -1 or +1.
  return table[REPETITION_DRAW][us] + static_cast<Value>(nodes & 2) - 1;
}

}  // namespace engine
