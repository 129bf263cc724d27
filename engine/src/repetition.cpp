// The repetition rule: the earlier occurrence of the current position and what it means.
#include "position.hpp"

namespace engine {

RepetitionState Position::is_repetition(int* found_ply) const {
  const int window = st->plies_from_null;
  const StateInfo* earlier = st;
  // Only even distances keep the side to move; a null move resets the window.
  for (int d = 2; d <= 16 && d <= window; d += 2) {
    earlier = earlier->previous ? earlier->previous->previous : nullptr;
    if (earlier == nullptr) break;
    if (d < 4 || earlier->board_key != st->board_key) continue;

    const Hand now = st->hand;
    const Hand then = earlier->hand;
    RepetitionState state = REPETITION_NONE;
    if (now == then) {
      if (st->continuous_check[side_to_move] >= d) {
        state = REPETITION_LOSE;
      } else if (st->continuous_check[~side_to_move] >= d) {
        state = REPETITION_WIN;
      } else {
        state = REPETITION_DRAW;
      }
    } else if (hand_is_equal_or_superior(now, then)) {
      state = REPETITION_SUPERIOR;
    } else if (hand_is_equal_or_superior(then, now)) {
      state = REPETITION_INFERIOR;
    } else {
      continue;  // hands that cannot be compared: look further back
    }
    if (found_ply != nullptr) *found_ply = d;
    return state;
  }
  return REPETITION_NONE;
}

}  // namespace engine
