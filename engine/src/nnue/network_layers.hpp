// The small network on top of the feature transformer: the clipped transform of both perspectives (the
// side to move's half first), the sparse first layer, the second layer and the output, all in integers.
//
//   int32_t raw = nnue::propagate<nnue::NATIVE_SIMD>(net, pos.st->accumulator, pos.side_to_move);
#pragma once

#include <cstdint>

#include "evaluate.hpp"
#include "nnue/network_image.hpp"
#include "nnue/simd.hpp"

namespace engine::nnue {

// The network's raw output for the position whose sums `acc` holds, with `side_to_move` to move.
template <Simd simd>
int32_t propagate(ConstNetworkImage net, const NnueAccumulator& acc, Color side_to_move);

}  // namespace engine::nnue
