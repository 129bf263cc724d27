#include "evaluate.hpp"

#include <algorithm>

#include "position.hpp"

namespace engine {

int32_t evaluate_nnue(Position& pos, bool force) {
  // Material seam: there are no network sums to build, so only the value is cached.
  NnueAccumulator& acc = pos.st->accumulator;
  if (!force && acc.value_valid) return acc.cached_value;
  const int32_t material = compute_material(pos);
  const int32_t value =
      std::clamp(pos.side_to_move == BLACK ? material : -material, -EVALUATION_LIMIT, EVALUATION_LIMIT);
  acc.cached_value = value;
  acc.value_valid = 1;
  return value;
}

}  // namespace engine
