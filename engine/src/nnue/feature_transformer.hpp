// The feature transformer's sums in each state record: a refresh adds the rows of the 38 active features
// of one perspective to the biases; an update carries the sums of the nearest earlier record that has
// them (a few plies back at most) over by the rows of the pieces the moves since changed. A perspective
// whose own king moved on the way is refreshed instead. Only the current record is written.
//
//   nnue::update_accumulator<nnue::NATIVE_SIMD>(net, pos, /*force=*/false);
//   const int16_t* black = pos.st->accumulator.sums[BLACK];
#pragma once

#include <cstdint>

#include "nnue/network_image.hpp"
#include "nnue/simd.hpp"
#include "position.hpp"

namespace engine::nnue {

// The square of the perspective's own king as that perspective sees the board (Black's king square for
// Black, 80 minus White's for White).
int own_king_square(const Position& pos, Color perspective);

// sums = biases + the rows of the perspective's active features.
template <Simd simd>
void refresh_perspective(ConstNetworkImage net, const Position& pos, Color perspective, int16_t* sums);

// Brings the current record's sums up to date (force: rebuilt from scratch) and reports whether they
// changed.
template <Simd simd>
bool update_accumulator(ConstNetworkImage net, Position& pos, bool force);

}  // namespace engine::nnue
