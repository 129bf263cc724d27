// The values a repeated position scores, by repetition state and side to move. Each search thread holds
// its table, which starts as initial_draw_values(); its draw row follows the DrawValue options and is
// rewritten at every "go" before the search threads start; the others never change.
//
//   draw_values[REPETITION_DRAW] = {draw_black, draw_white};        // at "go"
//   return draw_value(draw_values, pos.side_to_move, nodes);        // a repeated position
#pragma once

#include <array>
#include <cstdint>

#include "position_rules.hpp"
#include "types.hpp"

namespace engine {

using DrawValueTable = std::array<std::array<Value, COLOR_NB>, REPETITION_NB>;

// none 0, win 32000, lose -32000, draw 0, superior 31753, inferior -31753 for both sides.
DrawValueTable initial_draw_values();

// The table's draw value plus or minus 1 by bit 1 of the thread's node count, so that the search does
// not lock onto one of several drawing lines.
Value draw_value(const DrawValueTable& table, Color us, uint64_t nodes);

}  // namespace engine
