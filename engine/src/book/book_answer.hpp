// The opening book's answer for a root position, as the search receives it: a move to play without
// searching, the reply to ponder on and the value to report.
#pragma once

#include <cstdint>

#include "types.hpp"

namespace engine {

struct BookAnswer {
  Move best = MOVE_NONE;    // a legal move of the root position
  Move ponder = MOVE_NONE;  // a legal reply after `best`, or MOVE_NONE for none
  Value value = 0;          // the book's value, reported as centipawns as it stands
};

}  // namespace engine
