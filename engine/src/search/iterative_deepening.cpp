// Iterative deepening: the root searched at depth 1, 2, ... with an aspiration window per PV line; the
// main thread reports the lines and decides after every depth whether the next one is worth starting.
#include <algorithm>
#include <cmath>

#include "search/aspiration.hpp"
#include "search/node_rules.hpp"
#include "search/search_report.hpp"
#include "search/search_worker.hpp"
#include "search/time_manager.hpp"
#include "thread/thread_pool.hpp"
#include "usi/options.hpp"

namespace engine {
namespace {

// Stable: the better score first, then the better score of the previous iteration.
void sort_root_moves(std::vector<RootMove>::iterator first, std::vector<RootMove>::iterator last) {
  std::stable_sort(first, last, [](const RootMove& a, const RootMove& b) {
    return a.score != b.score ? a.score > b.score : a.previous_score > b.previous_score;
  });
}

// The limits that make the search's length the caller's business, not the clock's.
bool limits_fix_the_length(const SearchLimits& limits) {
  return limits.mate != 0 || limits.movetime != 0 || limits.depth != 0 || limits.nodes != 0 || limits.perft != 0 ||
         limits.infinite != 0;
}

// Up to this many nodes a report waits for the last PV line or a stop; beyond it, earlier lines
// and scores outside the window may be printed too.
constexpr uint64_t REPORT_NODES_BEFORE_LAST_LINE = 10'000'000;

}  // namespace

bool SearchWorker::iterative_deepening() {
  TimeManager& tm = *time_manager;
  const bool main = is_main_thread();
  const auto stopped = [&] { return threads->stop.load(std::memory_order_relaxed); };

  root_pos.entering_king_rule = tm.entering_king_rule;
  root_pos.update_entering_point();

  SearchStack stack[STACK_SIZE] = {};
  SearchStack* ss = stack + STACK_SENTINELS;
  // The entries below the root stand in for earlier plies, so code that looks back from a shallow
  // ply finds valid history tables and VALUE_NONE instead of null pointers.
  for (size_t i = 0; i < STACK_SENTINELS; ++i) {
    stack[i].continuation_history = &statistics.continuation_sentinel();
    stack[i].continuation_correction_history = &statistics.correction_sentinel();
    stack[i].static_eval = VALUE_NONE;
  }
  for (int32_t i = 0; i <= MAX_PLY + 2; ++i) (ss + i)->ply = i;
  PvLine pv;
  ss->pv = &pv;

  if (main) {
    // Scores are from the mover's view, so an odd number of plies since the last search means the
    // other side is to move and the sign flips. VALUE_INFINITE marks a missing score and must stay
    // as it is.
    if (((root_pos.game_ply - tm.root_game_ply) & 1) != 0) {
      if (tm.best_previous_score != VALUE_INFINITE) tm.best_previous_score = -tm.best_previous_score;
      if (tm.best_previous_average_score != VALUE_INFINITE)
        tm.best_previous_average_score = -tm.best_previous_average_score;
    }
    for (Value& v : tm.iter_value) v = tm.best_previous_score == VALUE_INFINITE ? 0 : tm.best_previous_score;
  }
  reset_low_ply_history(statistics);
  // Capped by the number of root moves: MultiPV 5 with two moves gives 2. The root_moves[0]
  // accesses below need a non-empty list.
  const uint64_t multi_pv =
      std::min<uint64_t>(static_cast<uint64_t>((*options)["MultiPV"].int_value()), root_moves.size());

  Move last_best_move = MOVE_NONE;
  PvLine last_best_line;
  // The placeholder keeps the line non-empty.
  last_best_line.push_back(MOVE_NONE);
  Value last_best_score = -VALUE_INFINITE;
  Depth last_best_move_depth = 0;
  double time_reduction = 1.0;
  double total_best_move_changes = 0.0;
  int32_t search_again_counter = 0;
  size_t iter_idx = 0;
  bool pv_reported = false;
  Value best_value = -VALUE_INFINITE;

  for (;;) {
    // The test reads the old depth and then increments, so 245 is the deepest iteration. After a
    // break root_depth is already one too high, which is why results are judged by
    // completed_depth.
    if (root_depth++ > 244 || stopped()) break;
    // Only the main thread obeys the depth limit; the helpers run on until start_searching sets
    // the stop flag after the main thread returns.
    if (main && limits.depth != 0 && root_depth > limits.depth) break;

    // Must run before the passes overwrite the scores, since sort_root_moves breaks ties on the
    // previous iteration's value.
    for (RootMove& rm : root_moves) rm.previous_score = rm.score;
    if (main) pv_reported = false;
    if (!tm.increase_depth.load(std::memory_order_relaxed)) ++search_again_counter;

    for (pv_idx = 0; pv_idx < multi_pv;) {
      pv_last = root_moves.size();
      sel_depth = 0;
      const auto first = root_moves.begin() + static_cast<std::ptrdiff_t>(pv_idx);
      const auto root_search = [&](Value alpha, Value beta, Depth depth) {
        root_delta = beta - alpha;
        return search<ROOT>(root_pos, ss, alpha, beta, depth, false);
      };
      const auto after_pass = [&](Value v, Value alpha, Value beta) {
        // Sorting starts at the current line, so the moves already settled for earlier PV lines
        // keep their places.
        sort_root_moves(first, root_moves.begin() + static_cast<std::ptrdiff_t>(pv_last));
        if (stopped()) return false;
        if (main && multi_pv == 1 && (v <= alpha || v >= beta) &&
            nodes.load(std::memory_order_relaxed) > REPORT_NODES_BEFORE_LAST_LINE &&
            (root_depth < 3 || tm.environment.now() >= tm.last_pv_time + tm.pv_interval_in_force) &&
            tm.output_fail_lh_pv) {
          output_pv(*this, root_depth);
          tm.last_pv_time = tm.environment.now();
        }
        return true;
      };
      const auto on_fail_low = [&] {
        // A fail low puts the best move in doubt, so an earlier decision to stop at once on
        // "ponderhit" is withdrawn.
        if (main) tm.stop_on_ponderhit = false;
      };
      best_value = aspiration_search(*first, context.thread_index, root_depth, search_again_counter, root_search,
                                     after_pass, on_fail_low);
      // A later line can end up scoring above an earlier one; sorting the finished lines together
      // keeps the best at index 0.
      sort_root_moves(root_moves.begin(), first + 1);

      if (main && (stopped() || pv_idx + 1 == multi_pv || nodes.load(std::memory_order_relaxed) > REPORT_NODES_BEFORE_LAST_LINE) &&
          !(threads->limit_reached.load() && root_moves[0].usi_score < VALUE_MATED_IN_MAX_PLY + 1) &&
          tm.environment.now() >= tm.last_pv_time + tm.pv_interval_in_force) {
        output_pv(*this, root_depth);
        tm.last_pv_time = tm.environment.now();
        pv_reported = pv_idx + 1 == multi_pv;
      }
      if (stopped()) break;
      ++pv_idx;
    }

    // Only an iteration that ran to its end counts as completed; the vote between threads
    // multiplies by this depth.
    if (!stopped()) {
      completed_depth = root_depth;
      if (last_best_pv.empty() || last_best_pv[0] != root_moves[0].pv[0]) last_best_move_depth = root_depth;
      last_best_pv = root_moves[0].pv;
    }

    RootMove& best = root_moves[0];
    // A limit cut the iteration off while its best line was a proven loss: the interrupted search
    // may only have failed to refute the loss yet, so the line the search last changed to stands.
    if (threads->limit_reached.load() && best.score != -VALUE_INFINITE && best.score <= VALUE_MATED_IN_MAX_PLY &&
        last_best_move != MOVE_NONE) {
      const auto found = std::find(root_moves.begin(), root_moves.end(), last_best_move);
      // Brings the move to the front and shifts those before it back by one: A B C D with C found
      // becomes C A B D.
      if (found != root_moves.end()) std::rotate(root_moves.begin(), found, found + 1);
      root_moves[0].pv = last_best_line;
      root_moves[0].pv[0] = last_best_move;
      root_moves[0].score = root_moves[0].usi_score = last_best_score;
      if (main) pv_reported = true;
    } else if (best.pv[0] != last_best_move) {
      last_best_move = best.pv[0];
      last_best_line = best.pv;
      last_best_score = best.score;
      last_best_move_depth = root_depth;
    }

    // A mate found with room to spare: deeper iterations could only find it again.
    if (multi_pv == 1 && limits.mate == 0) {
      if (mate_ends_deepening(best_value, root_depth)) break;
    }

    if (!main) continue;

    // Halving makes older changes fade: 4 changes count as 2 one iteration later and 1 after the
    // next. The exchange below empties each worker's counter, so no change is added twice.
    total_best_move_changes /= 2;
    for (size_t i = 0; i < threads->size(); ++i) {
      auto& worker = static_cast<SearchWorker&>(*(*threads)[i].worker);
      total_best_move_changes += static_cast<double>(worker.best_move_changes.exchange(0));
    }
    // Kept for the end of the search, where start_searching hands it to ponder_from_tt if the
    // final line has only one move.
    if (root_moves[0].pv.size() >= 2) tm.ponder_candidate = root_moves[0].pv[1];

    // Once a stop is pending through stop_on_ponderhit or search_end, the budget is not computed
    // again.
    if (!limits_fix_the_length(limits) && !stopped() && !tm.stop_on_ponderhit && tm.search_end == 0) {
      const uint64_t own_nodes = nodes.load(std::memory_order_relaxed);
      // The best move's share of this thread's nodes in units of 1/100000: 950 of 1000 nodes give
      // 95000, which passes the 92425 below and cuts the budget by a third from depth 10 on.
      const uint64_t nodes_effort = root_moves[0].effort * 100000 / std::max<uint64_t>(own_nodes, 1);
      // A falling score buys time. With both older scores equal to best_value the sum is 0.11,
      // raised to 0.5688; a drop of 30 against both gives about 1.04.
      const double falling_eval =
          std::clamp(((tm.best_previous_average_score - best_value) * 2.115 + 11.325 +
                      (tm.iter_value[iter_idx] - best_value) * 0.987) *
                         0.01,
                     0.5688, 1.5698);
      // Grows with the iterations since the best move last changed: about 0.725 right after a
      // change, 1.34 after 15. It divides the budget here and, as previous_time_reduction,
      // enlarges the next search's.
      time_reduction = 0.723 + 0.79 / (1.104 + std::exp((-11.57 - last_best_move_depth + completed_depth) * -0.5189));
      const double instability =
          1.04 + 1.8956 * total_best_move_changes / static_cast<double>(threads->size());
      const double node_factor = completed_depth >= 10 && nodes_effort >= 92425 ? 0.666 : 1.0;
      double total_time = (1.455 + tm.previous_time_reduction) * static_cast<double>(tm.optimum) * falling_eval *
                          node_factor * instability / (2.2375 * time_reduction);
      // A forced move needs no thought beyond what the report needs.
      if (root_moves.size() == 1) total_time = std::min(total_time, 502.0);
      const int64_t elapsed = tm.elapsed();
      if (static_cast<double>(elapsed) > std::min(static_cast<double>(tm.maximum), total_time)) {
        // While pondering the search may not end by itself, so the decision is only noted for
        // "ponderhit".
        if (tm.ponder.load())
          tm.stop_on_ponderhit = true;
        else
          tm.round_up(elapsed);
      } else {
        // Past about half the budget this turns false, and each later iteration then raises
        // search_again_counter.
        tm.increase_depth.exchange(tm.ponder.load() || static_cast<double>(elapsed) <= 0.503 * total_time);
      }
    }
    // A ring of four: the slot read for falling_eval above still held the score from four
    // iterations earlier, so the write has to come after that read.
    tm.iter_value[iter_idx] = best_value;
    iter_idx = (iter_idx + 1) % 4;
  }

  if (!main) return false;
  tm.previous_time_reduction = time_reduction;
  // True lets start_searching skip its final report if this thread wins the vote and no ponder
  // move was added.
  return pv_reported;
}

}  // namespace engine
