// The aspiration window of one PV line at one depth: a window around the line's average score, wider
// for a score that has been swinging and for helper threads (by thread index), widened on every fail
// low or fail high until the root search's value lands inside it. Every fail high in a row searches one
// ply shallower, never below 1.
//
//   Value v = aspiration_search(rm, thread_index, root_depth, search_again_counter,
//                                 [&](Value a, Value b, Depth d) { return root_search(a, b, d); },
//                                 [&](Value v, Value a, Value b) { sort(); return !stopped(); },
//                                 [&] { on_fail_low(); });
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstdint>

#include "search/root_move.hpp"
#include "search/search_values.hpp"

namespace engine {

struct AspirationWindow {
  Value alpha = -VALUE_INFINITE;
  Value beta = VALUE_INFINITE;
  Value delta = 0;
  int32_t failed_high_count = 0;
};

// The first window of a line: its average score +- 9 + (thread index mod 8) + |mean square| / 5650. A
// move never searched has a mean square so large that the window is the full one.
inline AspirationWindow initial_window(const RootMove& rm, uint64_t thread_index) {
  AspirationWindow w;
  const auto magnitude = static_cast<uint64_t>(std::abs(static_cast<int64_t>(rm.mean_squared_score)));
  w.delta = static_cast<Value>(9 + thread_index % 8 + magnitude / 5650);
  w.alpha = std::max(rm.average_score - w.delta, -VALUE_INFINITE);
  w.beta = std::min(rm.average_score + w.delta, VALUE_INFINITE);
  return w;
}

// The depth of the next pass: one less per fail high in a row, and less again for the iterations begun
// without leave to go deeper.
inline Depth aspiration_depth(Depth root_depth, int32_t failed_high_count, int32_t search_again_counter) {
  const Depth adjusted = std::max(1, root_depth - failed_high_count - 3 * (search_again_counter + 1) / 4);
  return std::min(adjusted, 245);
}

enum class WindowOutcome { FailLow, FailHigh, Inside };

// Widens the window after a pass with value v; Inside leaves it as it is.
inline WindowOutcome widen_window(AspirationWindow& w, Value v) {
  WindowOutcome outcome = WindowOutcome::Inside;
  if (v <= w.alpha) {
    w.beta = w.alpha;
    w.alpha = std::max(v - w.delta, -VALUE_INFINITE);
    w.failed_high_count = 0;
    outcome = WindowOutcome::FailLow;
  } else if (v >= w.beta) {
    w.alpha = std::max(w.beta - w.delta, w.alpha);
    w.beta = std::min(v + w.delta, VALUE_INFINITE);
    ++w.failed_high_count;
    outcome = WindowOutcome::FailHigh;
  } else {
    return outcome;
  }
  w.delta += w.delta / 3;
  return outcome;
}

// The aspiration loop of one line. `search(alpha, beta, depth)` is the root search; `after(v, alpha,
// beta)` runs after every pass (the sort, the reports) and returns false when the search was stopped;
// `on_fail_low()` runs after each fail low. Returns the last pass's value.
template <class RootSearch, class AfterPass, class OnFailLow>
Value aspiration_search(const RootMove& rm, uint64_t thread_index, Depth root_depth, int32_t search_again_counter,
                          RootSearch&& search, AfterPass&& after, OnFailLow&& on_fail_low) {
  AspirationWindow w = initial_window(rm, thread_index);
  for (;;) {
    const Depth depth = aspiration_depth(root_depth, w.failed_high_count, search_again_counter);
    const Value v = search(w.alpha, w.beta, depth);
    if (!after(v, w.alpha, w.beta)) return v;
    const WindowOutcome outcome = widen_window(w, v);
    if (outcome == WindowOutcome::Inside) return v;
    if (outcome == WindowOutcome::FailLow) on_fail_low();
  }
}

}  // namespace engine
