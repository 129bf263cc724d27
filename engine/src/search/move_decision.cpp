/*
 * Turns search results and option values into the engine's final choices. Before a search,
 * draw_values_for converts the draw option into a score for each side; once all threads are idle,
 * vote_for_thread picks the one whose line is played, and resigns then tests that thread's score.
 * The functions share no state.
 */
#include "search/move_decision.hpp"

#include <algorithm>
#include <map>

#include "search/search_values.hpp"

namespace engine {
namespace {

bool proven_win(Value score) {
  return score >= VALUE_MATE_IN_MAX_PLY;
}
// -VALUE_INFINITE lies below the bound too but stands for no score, so it is not a loss.
bool proven_loss(Value score) {
  return score <= VALUE_MATED_IN_MAX_PLY && score != -VALUE_INFINITE;
}

}  // namespace

size_t vote_for_thread(const std::vector<ThreadResult>& results) {
  if (results.empty()) return 0;
  Value lowest = VALUE_NONE;
  for (const ThreadResult& r : results) lowest = std::min(lowest, r.score);
  // The 14 keeps the lowest scorer's vote above zero: scores 50 and 30 weigh 34 and 14, and at
  // depth 10 they add 340 and 140 to their moves.
  const auto weight = [&](const ThreadResult& r) { return r.score - lowest + 14; };

  std::map<Move, int64_t> votes;
  for (const ThreadResult& r : results) votes[r.best_move] += int64_t{weight(r)} * r.completed_depth;
  // The tie-break weighs only threads whose line goes beyond the move and its reply.
  const auto own_value = [&](const ThreadResult& r) { return r.pv_length >= 3 ? weight(r) * r.completed_depth : 0; };

  size_t best = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    const ThreadResult& b = results[best];
    const ThreadResult& w = results[i];
    if (proven_win(b.score)) {
      if (w.score > b.score) best = i;
    } else if (proven_loss(b.score)) {
      if (proven_loss(w.score) && w.score < b.score) best = i;
    } else if (proven_win(w.score) || proven_loss(w.score)) {
      // A proven result displaces an unproven one whatever the votes say.
      best = i;
    } else if (w.score > VALUE_MATED_IN_MAX_PLY) {
      const int64_t bv = votes[b.best_move];
      const int64_t wv = votes[w.best_move];
      if (wv > bv || (wv == bv && own_value(w) > own_value(b))) best = i;
    }
  }
  return best;
}

bool resigns(Value score, int64_t resign_value) {
  // Converts to the option's scale, where 90 equals 100: a score of -900 becomes -1000 and resigns
  // at a value of 1000.
  return score != -VALUE_INFINITE && score * 100 / 90 <= -resign_value;
}

DrawValues draw_values_for(int64_t option_value) {
  const auto d = static_cast<Value>(option_value * 90 / 100);
  return {d, -d};
}

}  // namespace engine
