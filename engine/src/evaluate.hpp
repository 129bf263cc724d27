// The evaluation's hooks into the board core: the accumulator kept in every state record and the
// evaluation entry that position set-up calls (the values and feature numbers are material.hpp's).
//
// evaluate_nnue is defined with the network (nnue/nnue_evaluate.cpp).
//
//   st.material = compute_material(pos);
//   int32_t v = evaluate_nnue(pos, true);
#pragma once

#include <cstdint>

#include "material.hpp"
#include "types.hpp"

namespace engine {

class Position;

inline constexpr int NNUE_HALF_DIMENSIONS = 768;
inline constexpr int32_t EVALUATION_LIMIT = 31753;

struct alignas(64) NnueAccumulator {
  int16_t sums[COLOR_NB][NNUE_HALF_DIMENSIONS];
  int32_t cached_value;
  uint8_t sums_valid;   // 0 = not computed
  uint8_t value_valid;  // 0 = not computed
};

// The evaluation of the position for the side to move, clamped to +-EVALUATION_LIMIT, cached in the current
// record's accumulator; with `force` false a cached value is returned as it is.
int32_t evaluate_nnue(Position& pos, bool force);

}  // namespace engine
