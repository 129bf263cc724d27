// The evaluation's hook into the board core: the accumulator kept in every state record, which the
// engine's evaluation (nnue/nnue_evaluate.hpp) fills and reads; the values and feature numbers are
// material.hpp's. A record set up or made by a move starts with both flags clear.
//
//   st.material = compute_material(pos);
//   if (!st.accumulator.value_valid) ...   // the evaluation computes it on its first call
#pragma once

#include <cstdint>

#include "material.hpp"
#include "types.hpp"

namespace engine {

inline constexpr int NNUE_HALF_DIMENSIONS = 768;
inline constexpr Value EVALUATION_LIMIT = 31753;

struct alignas(64) NnueAccumulator {
  int16_t sums[COLOR_NB][NNUE_HALF_DIMENSIONS];
  Value cached_value;
  uint8_t sums_valid;   // 0 = not computed
  uint8_t value_valid;  // 0 = not computed
};

}  // namespace engine
