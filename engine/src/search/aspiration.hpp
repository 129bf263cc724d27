// The aspiration window of one PV line at one depth: a window around the line's average score, wider
// for a score that has been swinging and for helper threads (by thread index), widened on every fail
// low or fail high until the root search's value lands inside it. Every fail high in a row searches one
// ply shallower, never below 1.
//
//   int32_t v = aspiration_search(rm, thread_index, root_depth, search_again_counter,
//                                 [&](int32_t a, int32_t b, int32_t d) { return root_search(a, b, d); },
//                                 [&](int32_t v, int32_t a, int32_t b) { sort(); return !stopped(); },
//                                 [&] { on_fail_low(); });
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstdint>

#include "search/root_move.hpp"
#include "search/search_values.hpp"

namespace engine {

struct AspirationWindow {
  int32_t alpha = -VALUE_INFINITE;
  int32_t beta = VALUE_INFINITE;
  int32_t delta = 0;
  int32_t failed_high_count = 0;
};

// The first window of a line: its average score +- 9 + (thread index mod 8) + |mean square| / 5650. A
// move never searched has a mean square so large that the window is the full one.
inline AspirationWindow initial_window(const RootMove& rm, uint64_t thread_index) {
  AspirationWindow w;
  const auto magnitude = static_cast<uint64_t>(std::abs(static_cast<int64_t>(rm.mean_squared_score)));
  w.delta = static_cast<int32_t>(9 + thread_index % 8 + magnitude / 5650);
  w.alpha = std::max(rm.average_score - w.delta, -VALUE_INFINITE);
  w.beta = std::min(rm.average_score + w.delta, VALUE_INFINITE);
  return w;
}

// The depth of the next pass: one less per fail high in a row, and less again for the iterations begun
// without leave to go deeper.
inline int32_t aspiration_depth(int32_t root_depth, int32_t failed_high_count, int32_t search_again_counter) {
  const int32_t adjusted = std::max(1, root_depth - failed_high_count - 3 * (search_again_counter + 1) / 4);
  return std::min(adjusted, 245);
}

enum class WindowOutcome { FailLow, FailHigh, Inside };

// Widens the window after a pass with value v; Inside leaves it as it is.
inline WindowOutcome widen_window(AspirationWindow& w, int32_t v) {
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
int32_t aspiration_search(const RootMove& rm, uint64_t thread_index, int32_t root_depth, int32_t search_again_counter,
                          RootSearch&& search, AfterPass&& after, OnFailLow&& on_fail_low) {
  AspirationWindow w = initial_window(rm, thread_index);
  for (;;) {
    const int32_t depth = aspiration_depth(root_depth, w.failed_high_count, search_again_counter);
    const int32_t v = search(w.alpha, w.beta, depth);
    if (!after(v, w.alpha, w.beta)) return v;
    const WindowOutcome outcome = widen_window(w, v);
    if (outcome == WindowOutcome::Inside) return v;
    if (outcome == WindowOutcome::FailLow) on_fail_low();
  }
}

}  // namespace engine
